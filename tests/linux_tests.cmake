# The end-to-end cases of the Linux programs.

# The programs the runners start, and the system's texts for the failures
# the cases cause.
set(amortize_program $<TARGET_FILE:amortize>)
set(print_program $<TARGET_FILE:print>)
set(program_targets amortize print)
set(end_to_end_properties)
set(system_texts DISK_FULL_TEXT="No space left on device"
  BAD_HANDLE_TEXT="Bad file descriptor" BROKEN_PIPE_TEXT="Broken pipe"
  NO_SUCH_FILE_TEXT="No such file or directory" FOLDER_TEXT="Is a directory")

add_end_to_end_test(amortize_run_test)
add_end_to_end_test(amortize_terminal_test util)
# Raises a stop signal inside the key read's putting back of the terminal.
add_library(stop_at_restore MODULE stop_at_restore.cc)
target_link_libraries(stop_at_restore PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(amortize_terminal_test stop_at_restore)
target_compile_definitions(amortize_terminal_test PRIVATE
  STOP_AT_RESTORE_PATH="$<TARGET_FILE:stop_at_restore>")
add_end_to_end_test(print_run_test)
add_end_to_end_test(hostile_run_test)
add_end_to_end_test(posix_run_test util)
if(PRINT_SPOOLER)
  add_end_to_end_test(print_spooler_test private_spooler util)
  add_end_to_end_test(print_render_test private_spooler)
  find_program(PDFTOTEXT pdftotext)
  if(spooler_programs AND PDFTOTEXT AND EXISTS /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd)
    set(renderers ON)
  else()
    set(renderers OFF)
  endif()
  optional_group("print on queues the spooler renders for" "${renderers}" "cups-filters poppler-utils")
endif()

add_test(NAME install_into_prefix
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-test -P ${CMAKE_CURRENT_SOURCE_DIR}/install_test.cmake)
set_tests_properties(install_into_prefix PROPERTIES ${test_slot})

# The manual pages (print.exe's too) format without a single warning, and
# their headers carry the project's version.
find_program(GROFF groff)
optional_group("manual-page check" "${GROFF}" groff-base)
if(GROFF)
  foreach(page amortize/amortize.1 print/print.1 print/print-windows.1)
    get_filename_component(name ${page} NAME_WE)
    add_test(NAME manual_page_${name}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/${page}
              -DVERSION=${PROJECT_VERSION} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
              -P ${CMAKE_CURRENT_SOURCE_DIR}/manual_page_test.cmake)
    set_tests_properties(manual_page_${name} PROPERTIES ${test_slot})
  endforeach()
endif()
# The installer's lists hold every package the cases need.
add_test(NAME installer_lists_hold_what_the_cases_run
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installer_lists_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(installer_lists_hold_what_the_cases_run PROPERTIES
  SKIP_RETURN_CODE 77 ${test_slot})
add_test(NAME changelog_names_this_version
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/changelog_test.cmake)
set_tests_properties(changelog_names_this_version PROPERTIES ${test_slot})

# Whole schedules against a separate model of the arithmetic and the money field.
find_package(Python3 COMPONENTS Interpreter QUIET)
optional_group("whole schedules against a separate model" "${Python3_FOUND}" python3)
if(Python3_FOUND)
  add_test(NAME schedule_model
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/schedule_model_test.py $<TARGET_FILE:amortize> 200)
  set_tests_properties(schedule_model PROPERTIES LABELS end_to_end ${test_slot} TIMEOUT 300)
endif()

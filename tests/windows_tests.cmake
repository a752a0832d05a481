# The end-to-end cases that apply to the Windows programs, run through wine.
# Left out: the cases on a POSIX terminal (a pty), on the spooler through
# libcups, and those that need POSIX itself (posix_run_test); the Windows
# console has cases of its own, and so has Windows itself (windows_run_test).

# The programs the runners start: the Windows build's .exe files through the
# wine runner.
set(amortize_program ${WINDOWS_BIN_DIR}/amortize.exe)
set(print_program ${WINDOWS_BIN_DIR}/print.exe)
set(program_targets windows_programs)
set(end_to_end_properties
  ENVIRONMENT "TOOL_WRAPPER=${WINE_RUN}" FIXTURES_REQUIRED windows_runner)
# The system's texts for the failures the cases cause, as wine gives them.
set(system_texts DISK_FULL_TEXT="Disk full." BAD_HANDLE_TEXT="Invalid handle."
  BROKEN_PIPE_TEXT="Pipe not connected." NO_SUCH_FILE_TEXT="File not found."
  FOLDER_TEXT="Access denied.")

add_end_to_end_test(amortize_run_test)
add_end_to_end_test(hostile_run_test PROPERTIES RESOURCE_LOCK wine_printers)
find_program(TMUX tmux)
optional_group("the Windows console cases" "${TMUX}" tmux)
add_end_to_end_test(amortize_console_test)
target_compile_definitions(amortize_console_test PRIVATE
  CONSOLE_PROBE_PATH="${WINDOWS_BUILD_DIR}/tests/console_probe.exe")
# Every print.exe that starts brings wine's one list of printers for the
# prefix (and its default) in line with the spooler that process sees, so
# the cases that start it run one at a time.
add_end_to_end_test(print_run_test PROPERTIES RESOURCE_LOCK wine_printers)
add_end_to_end_test(windows_run_test PROPERTIES RESOURCE_LOCK wine_printers)
target_compile_definitions(windows_run_test PRIVATE
  PIPE_FEED_PATH="${WINDOWS_BUILD_DIR}/tests/pipe_feed.exe"
  CTRL_BREAK_PATH="${WINDOWS_BUILD_DIR}/tests/ctrl_break.exe")
# Windows' printers are the private spooler's queues, as wine lists them.
if(PRINT_SPOOLER)
  find_program(PS2PDF ps2pdf)
  find_program(PDFTOTEXT pdftotext)
  if(spooler_programs AND PS2PDF AND PDFTOTEXT)
    set(pages_read_back ON)
  else()
    set(pages_read_back OFF)
  endif()
  optional_group("print.exe's pages, read back" "${pages_read_back}" "ghostscript poppler-utils")
  add_end_to_end_test(print_windows_test private_spooler PROPERTIES RESOURCE_LOCK wine_printers)
  # PRN and LPT1 to LPT9 reach a file through links in the runner's prefix.
  target_compile_definitions(print_windows_test PRIVATE WINE_PREFIX="${CMAKE_BINARY_DIR}/wine-prefix"
    PRINTER_ORIENTATION_PATH="${WINDOWS_BUILD_DIR}/tests/printer_orientation.exe"
    PIPE_FEED_PATH="${WINDOWS_BUILD_DIR}/tests/pipe_feed.exe")
endif()

# Whole schedules against a separate model of the arithmetic and the money field.
find_package(Python3 COMPONENTS Interpreter QUIET)
optional_group("whole schedules against a separate model" "${Python3_FOUND}" python3)
if(Python3_FOUND)
  add_test(NAME schedule_model
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/schedule_model_test.py ${amortize_program} 200)
  set_tests_properties(schedule_model PROPERTIES LABELS end_to_end TIMEOUT 300
    ${test_slot} ${end_to_end_properties})
endif()

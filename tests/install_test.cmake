# Installs the build into a fresh prefix, checks the installed files, runs
# the installed programs once each, and uninstalls: the prefix is left empty.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P install_test.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/run)
set(prefix ${WORK_DIR}/prefix)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(path bin/amortize bin/print share/man/man1/amortize.1 share/man/man1/print.1
        share/doc/amortize-print/LICENSE share/doc/amortize-print/README.md
        share/doc/amortize-print/CHANGELOG.md)
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
foreach(program amortize print)
  if(NOT IS_DIRECTORY ${prefix}/bin/${program})
    file(READ ${prefix}/bin/${program} head LIMIT 4 HEX)
    if(NOT head STREQUAL "7f454c46")
      message(FATAL_ERROR "bin/${program} is not a program")
    endif()
  endif()
endforeach()

file(WRITE ${WORK_DIR}/answers "n1000\n12\n500\n")
execute_process(COMMAND ${prefix}/bin/amortize
                INPUT_FILE ${WORK_DIR}/answers OUTPUT_QUIET
                WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE status)
file(SIZE ${WORK_DIR}/run/amortize.txt schedule_size)
if(NOT status EQUAL 0 OR NOT schedule_size EQUAL 424)
  message(FATAL_ERROR "installed amortize: status ${status}, amortize.txt ${schedule_size} bytes")
endif()

file(WRITE ${WORK_DIR}/run/letter.txt "a\tb\r\n")
file(WRITE ${WORK_DIR}/run/out.prn "")
set(ENV{PRN} ${WORK_DIR}/run/out.prn)
execute_process(COMMAND ${prefix}/bin/print letter.txt
                WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE status OUTPUT_VARIABLE screen)
file(READ ${WORK_DIR}/run/out.prn printed HEX)
if(NOT status EQUAL 0 OR NOT printed STREQUAL "0d0a0d0a0d0a61202020620d0a")
  message(FATAL_ERROR "installed print: status ${status}, printer bytes ${printed}")
endif()

# The uninstall target's script, run as the target runs it (not through the
# build tool, which the test run may be using).
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${BUILD_DIR} -P ${SOURCE_DIR}/cmake/uninstall.cmake
                RESULT_VARIABLE status OUTPUT_QUIET)
file(GLOB_RECURSE left LIST_DIRECTORIES true ${prefix}/*)
if(NOT status EQUAL 0 OR NOT left STREQUAL "")
  message(FATAL_ERROR "uninstall: status ${status}, left in the prefix: ${left}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})

# Formats one manual page with every groff warning on; any output on
# standard error fails. The page's header carries the project's version.
#   cmake -DGROFF=... -DPAGE=... -DVERSION=... -P manual_page_test.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: status ${status}\n${warnings}")
endif()
file(STRINGS ${PAGE} header LIMIT_COUNT 1)
if(NOT header MATCHES "^\\.TH [^ ]+ 1 [0-9]+-[0-9]+-[0-9]+ \"amortize-print ([^\"]*)\" ")
  message(FATAL_ERROR "${PAGE}: the header names no version: ${header}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${PAGE}: the header says ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()

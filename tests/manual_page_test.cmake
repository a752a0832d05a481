# Formats one manual page with every groff warning on; any output on
# standard error fails. The page's header carries the project's version and
# the date of its entry in the changelog.
#   cmake -DGROFF=... -DPAGE=... -DVERSION=... -DCHANGELOG=... -P manual_page_test.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: status ${status}\n${warnings}")
endif()
file(STRINGS ${PAGE} header LIMIT_COUNT 1)
if(NOT header MATCHES "^\\.TH [^ ]+ 1 ([0-9]+-[0-9]+-[0-9]+) \"amortize-print ([^\"]*)\" ")
  message(FATAL_ERROR "${PAGE}: the header names no version: ${header}")
endif()
set(date ${CMAKE_MATCH_1})
if(NOT CMAKE_MATCH_2 STREQUAL VERSION)
  message(FATAL_ERROR "${PAGE}: the header says ${CMAKE_MATCH_2}, the project is ${VERSION}")
endif()
file(STRINGS ${CHANGELOG} entry REGEX "^## ${VERSION} \\(")
if(NOT entry STREQUAL "## ${VERSION} (${date})")
  message(FATAL_ERROR "${PAGE}: the header's date is ${date}, the changelog's entry is: ${entry}")
endif()

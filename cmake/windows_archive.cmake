# Makes the Windows archive: one folder NAME holding the two programs, the
# licence, the README and the manual pages as HTML (print's is the page of
# print.exe, print-windows.1).
#   cmake -DSOURCE_DIR=... -DBIN_DIR=... -DGROFF=... -DNAME=... -DARCHIVE=... -DWORK_DIR=...
#         -P windows_archive.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(folder ${WORK_DIR}/${NAME})
file(MAKE_DIRECTORY ${folder})
file(COPY ${BIN_DIR}/amortize.exe ${BIN_DIR}/print.exe ${SOURCE_DIR}/LICENSE
          ${SOURCE_DIR}/README.md DESTINATION ${folder})

foreach(pair "amortize/amortize.1=amortize.html" "print/print-windows.1=print.html")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 page)
  list(GET pair 1 html)
  execute_process(COMMAND ${GROFF} -mandoc -Thtml ${SOURCE_DIR}/${page}
                  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff -Thtml ${page}: status ${status}\n${warnings}")
  endif()
  # The same page makes the same file: no time of making in it.
  string(REGEX REPLACE "<!-- CreationDate: [^>]*-->\n" "" text "${text}")
  file(WRITE ${folder}/${html} "${text}")
endforeach()

file(REMOVE ${ARCHIVE})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ARCHIVE} --format=zip ${NAME}
                WORKING_DIRECTORY ${WORK_DIR} COMMAND_ERROR_IS_FATAL ANY)

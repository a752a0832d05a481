# CPack's pre-build script for the Debian package: turns the installed tree
# in the staging folder into what Debian's policy asks for, and starts dist/
# afresh (it holds one release's files).
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(source ${CPACK_RELEASE_SOURCE_DIR})
set(package ${CPACK_PACKAGE_NAME})
set(man1 ${root}/share/man/man1)
set(doc ${root}/share/doc/${package})
if(NOT EXISTS ${root}/bin/print OR NOT EXISTS ${man1}/print.1)
  message(FATAL_ERROR "debian_staging: the installed tree is not in ${root}")
endif()

file(REMOVE_RECURSE ${CPACK_RELEASE_DIR})
file(MAKE_DIRECTORY ${CPACK_RELEASE_DIR})

function(gzip path)
  # -n: no name or time stamp in the header, so the same page makes the same bytes.
  execute_process(COMMAND gzip -9n ${path} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Debian's mailcap has /usr/bin/print, a program of another function, so
# here it is textprint, and its page says so.
file(RENAME ${root}/bin/print ${root}/bin/textprint)

# CPack has stripped the programs of their symbols; the compiler's notes go
# too, as Debian's own packages strip them.
foreach(program amortize textprint)
  execute_process(COMMAND ${CPACK_RELEASE_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${root}/bin/${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(STRINGS ${man1}/print.1 lines)
set(page)
set(section)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\.SH +(.*)$")
    set(section ${CMAKE_MATCH_1})
  endif()
  if(line MATCHES "^\\.TH PRINT ")
    string(REGEX REPLACE "^\\.TH PRINT " ".TH TEXTPRINT " line "${line}")
  elseif(line MATCHES "^print \\\\- ")
    string(REGEX REPLACE "^print " "textprint " line "${line}")
  elseif(line STREQUAL ".B print" AND NOT section STREQUAL "NOTES")
    # The program's own name; in NOTES it is the name others share.
    set(line ".B textprint")
  elseif(section STREQUAL "EXAMPLES" AND line MATCHES "^(([A-Z_]+=[^ ]+ )*)print (.*)$")
    # A command line of the examples; elsewhere a line may start with the
    # word in the text ("print it bold").
    set(line "${CMAKE_MATCH_1}textprint ${CMAKE_MATCH_3}")
  endif()
  string(APPEND page "${line}\n")
  if(line STREQUAL ".SH NOTES")
    string(APPEND page
      "This package installs the program as\n.B textprint\n"
      "(and this page as textprint(1)): Debian's mailcap package installs a\n"
      "program of another function as\n.IR /usr/bin/print .\n"
      "Built and installed from its source, the program is named\n.BR print .\n"
      "Its messages on standard error start with\n.BR \"print: \"\n"
      "either way.\n.PP\n")
  endif()
endforeach()
file(WRITE ${man1}/textprint.1 "${page}")
file(REMOVE ${man1}/print.1)
gzip(${man1}/textprint.1)
gzip(${man1}/amortize.1)

# The licence is in the copyright file, in Debian's machine-readable format.
file(READ ${source}/LICENSE licence)
string(REGEX REPLACE "^.*Copyright \\(c\\) ([^\n]*)\n\n" "" permission "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" permission "${permission}")
string(STRIP "${permission}" permission)
file(WRITE ${doc}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${package}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${permission}\n")
file(REMOVE ${doc}/LICENSE)

# The project's own changelog, in Debian's format: this package is native.
execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${source}/CHANGELOG.md -DOUTPUT=${doc}/changelog
                        -DPACKAGE=${package} -DMAINTAINER=${CPACK_DEBIAN_PACKAGE_MAINTAINER}
                        -P ${source}/cmake/debian_changelog.cmake
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${doc}/CHANGELOG.md)
gzip(${doc}/changelog)
# Policy 12.3: documentation of more than 4 kB compressed.
gzip(${doc}/README.md)

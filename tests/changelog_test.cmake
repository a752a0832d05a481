# CHANGELOG.md's newest entry is the project's version, headed as the
# Debian package's changelog is made from it: "## X.Y.Z (YYYY-MM-DD)".
#   cmake -DCHANGELOG=... -DVERSION=... -P changelog_test.cmake
file(STRINGS ${CHANGELOG} headers REGEX "^## ")
list(GET headers 0 newest)
if(NOT newest MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)$")
  message(FATAL_ERROR "CHANGELOG.md: the newest entry's header is not \"## X.Y.Z (YYYY-MM-DD)\": ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest entry is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()

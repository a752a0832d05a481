# The Windows build, driven from a Linux build folder: the programs and
# their unit tests are cross-built in windows/ (an external project with the
# mingw-w64 toolchain), the unit tests run there under wine, and the Linux
# end-to-end runners built here start the .exe files through wine.

find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(NOT MINGW_CXX OR NOT WINE)
  message(FATAL_ERROR
    "The Windows build needs the mingw-w64 cross compiler and wine "
    "(Debian: g++-mingw-w64-x86-64-posix wine wine64).")
endif()

# The runner keeps its wine prefix beside itself, so in this build folder.
set(WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run ${WINE_RUN} COPYONLY)

set(WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
set(WINDOWS_BIN_DIR ${WINDOWS_BUILD_DIR}/bin)
set(WINDOWS_BUILD_JOBS 2 CACHE STRING "Parallel jobs of the Windows cross build")

include(ExternalProject)
ExternalProject_Add(windows_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${WINDOWS_BUILD_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DWARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
    -DBUILD_TESTING=${BUILD_TESTING}
    -DCMAKE_CROSSCOMPILING_EMULATOR=${WINE_RUN}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${WINDOWS_BUILD_DIR} --parallel ${WINDOWS_BUILD_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${WINDOWS_BIN_DIR}/amortize.exe ${WINDOWS_BIN_DIR}/print.exe
)

if(BUILD_TESTING)
  # One wineserver for the whole run: each program then starts in a few
  # milliseconds instead of a second. Only this prefix's server is stopped.
  add_test(NAME windows_runner_start COMMAND ${WINE_RUN} --start-server)
  set_tests_properties(windows_runner_start PROPERTIES FIXTURES_SETUP windows_runner ${test_slot})
  add_test(NAME windows_runner_stop COMMAND ${WINE_RUN} --stop-server)
  set_tests_properties(windows_runner_stop PROPERTIES FIXTURES_CLEANUP windows_runner ${test_slot})

  # The cross-built unit tests, as the Windows build registered them.
  set(windows_tests ${CMAKE_BINARY_DIR}/windows_tests.cmake)
  file(WRITE ${windows_tests} "subdirs(\"${WINDOWS_BUILD_DIR}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${windows_tests})
endif()

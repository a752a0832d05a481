# The release files, which `cmake --workflow --preset release` writes into
# dist/: the Debian package (CPack's DEB generator, from this build), the
# Windows archive (the programs cross-built beside it) and SHA256SUMS.
set(RELEASE_NAME amortize-print)
set(RELEASE_DIR ${PROJECT_SOURCE_DIR}/dist)

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(RELEASE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(GROFF groff)
# groff's HTML output is in Debian's groff; groff-base lacks it.
find_program(GROHTML post-grohtml)
if(NOT DPKG_BUILDFLAGS OR NOT DPKG_SHLIBDEPS OR NOT RELEASE_MINGW_CXX OR NOT GROFF OR NOT GROHTML)
  message(FATAL_ERROR
    "The release files need dpkg-dev, the mingw-w64 cross compiler and groff "
    "(Debian: dpkg-dev g++-mingw-w64-x86-64-posix groff; tools/install-packages release).")
endif()

# Debian's hardening flags, as dpkg-buildflags gives them, every feature on
# (bindnow too). Run in the source folder: its path is mapped away.
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
message(STATUS "Debian's build flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${debian_LDFLAGS}")

# The Windows programs, cross-built in windows/ as a release build alone.
include(ExternalProject)
set(windows_dir ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(windows_release_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${windows_dir}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DWARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
    -DBUILD_TESTING=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${windows_dir} --target amortize print
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${windows_dir}/bin/amortize.exe ${windows_dir}/bin/print.exe
)

# The archive: one folder of its own name, so that unpacking it puts nothing
# loose beside what is already there.
set(WINDOWS_ARCHIVE_NAME ${RELEASE_NAME}-${PROJECT_VERSION}-windows-x86_64)
set(WINDOWS_ARCHIVE ${CMAKE_BINARY_DIR}/${WINDOWS_ARCHIVE_NAME}.zip)
add_custom_target(windows_archive ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBIN_DIR=${windows_dir}/bin
          -DGROFF=${GROFF} -DNAME=${WINDOWS_ARCHIVE_NAME} -DARCHIVE=${WINDOWS_ARCHIVE}
          -DWORK_DIR=${CMAKE_BINARY_DIR}/windows-archive
          -P ${PROJECT_SOURCE_DIR}/cmake/windows_archive.cmake
  BYPRODUCTS ${WINDOWS_ARCHIVE}
  COMMENT "Making ${WINDOWS_ARCHIVE_NAME}.zip"
  VERBATIM)
add_dependencies(windows_archive windows_release_programs)

# The Debian package: what `cmake --install` puts in place, under /usr, with
# print as textprint (Debian's mailcap has /usr/bin/print), the pages
# compressed and the copyright and changelog as Debian has them (the
# pre-build script); then SHA256SUMS beside it and the archive (post-build).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${RELEASE_NAME})
set(CPACK_PACKAGE_VENDOR "the authors of this project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loan schedules and plain-text printing for the console")
set(CPACK_PACKAGE_DESCRIPTION
  "Two small console programs for terminals, scripts and pipes.\n"
  "amortize works out a loan's level monthly payment, or takes the one\n"
  "given, and shows the schedule month by month, also saved in a file.\n"
  "textprint copies a text file to the printer with a top margin, a new\n"
  "page every 60 lines and each tab as three spaces: to a device, a\n"
  "capture file or a queue of the print spooler, drawing the pages as PDF\n"
  "for a queue that renders.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "amortize-print authors <authors@amortize-print.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font drawn pages are set in; any fixed-pitch font will also do.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${RELEASE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/release_sums.cmake)
# For those scripts.
set(CPACK_RELEASE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_RELEASE_DIR ${RELEASE_DIR})
set(CPACK_RELEASE_STRIP ${CMAKE_STRIP})
set(CPACK_RELEASE_WINDOWS_ARCHIVE ${WINDOWS_ARCHIVE})
include(CPack)

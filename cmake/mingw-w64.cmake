# Cross-builds the programs for 64-bit Windows with the distribution's
# mingw-w64 (the posix thread model, so std::thread and friends link).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes linked in: an .exe needs only KERNEL32 and msvcrt,
# which every Windows has, so it runs without a DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# A release .exe without its symbol tables: a quarter of the size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

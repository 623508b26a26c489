# SPDX-License-Identifier: MIT
# Shared part of the mingw-w64 toolchain files: set CORVALE_MINGW_TRIPLET, then
# include this file. Debian's g++-mingw-w64-i686 and g++-mingw-w64-x86-64
# provide the compilers.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix variants: GoogleTest needs std::mutex, which the -win32 thread
# model lacks. Their thread support lives in winpthreads, linked in statically below.
set(CMAKE_C_COMPILER ${CORVALE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVALE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVALE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVALE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime (libstdc++, libgcc, winpthreads): CorvaleParsers.dll and the
# programs need nothing beyond the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

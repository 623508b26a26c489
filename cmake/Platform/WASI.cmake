# SPDX-License-Identifier: MIT
# The WASI platform for CMake, which has none of its own: programs are
# WebAssembly modules named .wasm. A shared library is never linked (the
# module takes its place, cmake/CorvaleWasm.cmake), but its target may be
# declared so that the build files need no case of their own for it.
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS TRUE)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_SYSTEM_INCLUDE_PATH /include)
set(CMAKE_SYSTEM_LIBRARY_PATH /lib)
set(CMAKE_SYSTEM_PROGRAM_PATH /bin)

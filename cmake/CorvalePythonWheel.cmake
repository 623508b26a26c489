# SPDX-License-Identifier: MIT
# The Python package as a binary wheel with the library inside
# (bindings/python/build_wheel.py), written into <build>/wheel/ by the target
# corvale_python_wheel: manylinux_2_N_<machine> for Linux, N from the glibc
# symbol versions the library needs (build with CORVALE_STATIC_RUNTIME, so
# that it needs nothing else), win_amd64 or win32 for the mingw-w64 DLLs. The
# python-wheel* workflow presets make each from a clean checkout.
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter)

set(wheel_dir ${PROJECT_BINARY_DIR}/wheel)
if(WIN32)
    # The package loads CorvaleParsers.dll, as the build names it.
    set(library_name $<TARGET_FILE_NAME:CorvaleParsers>)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(platform win_amd64)
    else()
        set(platform win32)
    endif()
    set(tag_arguments --platform ${platform})
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # The package loads the library by its SONAME, as installed libraries are.
    set(library_name $<TARGET_SONAME_FILE_NAME:CorvaleParsers>)
    if(NOT CORVALE_STATIC_RUNTIME)
        message(FATAL_ERROR "CORVALE_PYTHON_WHEEL: a manylinux wheel needs CORVALE_STATIC_RUNTIME=ON")
    endif()
    set(tag_arguments --platform manylinux --objdump ${CMAKE_OBJDUMP} --machine ${CMAKE_SYSTEM_PROCESSOR})
else()
    message(FATAL_ERROR "CORVALE_PYTHON_WHEEL: no wheel platform tag for ${CMAKE_SYSTEM_NAME}")
endif()

# The wheel's copy carries no symbol table, as the packages' copies do not.
set(stripped ${PROJECT_BINARY_DIR}/wheel-library/${library_name})
add_custom_target(corvale_python_wheel ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${wheel_dir}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:CorvaleParsers> ${stripped}
    COMMAND ${CMAKE_STRIP} --strip-unneeded ${stripped}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/bindings/python/build_wheel.py
            --library ${stripped} --library-name ${library_name}
            --version ${PROJECT_VERSION} ${tag_arguments} --output ${wheel_dir}
    DEPENDS CorvaleParsers
    COMMENT "Writing the Python wheel into ${wheel_dir}"
    VERBATIM)

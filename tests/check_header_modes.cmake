# SPDX-License-Identifier: MIT
# Compiles uses_the_header.c with each compiler in COMPILERS, in each C
# standard of C_STANDARDS and as C++ in each of CXX_STANDARDS, with
# -pedantic-errors: the public header must serve hosts built for C89 and
# C++98 as well as for today's languages.
#
#   cmake "-DCOMPILERS=gcc;i686-w64-mingw32-gcc" "-DC_STANDARDS=c89;c99"
#         "-DCXX_STANDARDS=c++98;c++20" -DSOURCE=... "-DINCLUDE_DIRS=..." -P check_header_modes.cmake

set(include_flags "")
foreach(dir IN LISTS INCLUDE_DIRS)
    list(APPEND include_flags -I${dir})
endforeach()

set(failed "")
set(passed 0)
foreach(compiler IN LISTS COMPILERS)
    set(modes "")
    foreach(standard IN LISTS C_STANDARDS)
        list(APPEND modes "c|${standard}")
    endforeach()
    foreach(standard IN LISTS CXX_STANDARDS)
        list(APPEND modes "c++|${standard}")
    endforeach()
    foreach(mode IN LISTS modes)
        string(REPLACE "|" ";" mode_parts "${mode}")
        list(GET mode_parts 0 language)
        list(GET mode_parts 1 standard)
        execute_process(
            COMMAND ${compiler} -x ${language} -std=${standard} -pedantic-errors -Wall -Wextra -Werror
                    -fsyntax-only ${include_flags} ${SOURCE}
            RESULT_VARIABLE status
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(status EQUAL 0)
            math(EXPR passed "${passed} + 1")
        else()
            list(APPEND failed "${compiler} -std=${standard}")
            message("${compiler} -x ${language} -std=${standard}:\n${output}")
        endif()
    endforeach()
endforeach()

if(failed)
    list(JOIN failed ", " failed)
    message(FATAL_ERROR "the public header does not compile with: ${failed}")
endif()
message(STATUS "the public header compiles in all ${passed} modes")

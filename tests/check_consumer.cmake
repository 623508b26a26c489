# SPDX-License-Identifier: MIT
# Builds the C99 host of examples/c_host against an installed CorvaleParsers
# alone, runs it and compares what it prints. The installed tree is either the
# built project, installed here into a fresh prefix (BUILD_DIR, CONFIG), or one
# that already holds it (PREFIX: the packages unpacked into a scratch root).
# Run as:
#   cmake -DMODE=find_package|pkg-config
#         (-DBUILD_DIR=<project build> -DCONFIG=<config> | -DPREFIX=<installed prefix>)
#         -DWORK=<scratch folder> -DHOST_SOURCE=<examples/c_host> -DEXPECTED=<file>
#         -DVERSION=<x.y.z> -DLIBDIR=<lib dir under the prefix> -DMANDIR=<man dir under it>
#         -DC_COMPILER=<cc>
#         [-DGENERATOR=<generator>] [-DPKG_CONFIG=<pkg-config>] [-DEXAMPLE=<vb file>]
#         -P check_consumer.cmake
function(run_checked)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${status}): ${command}\n${out}\n${err}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(DEFINED PREFIX)
    set(prefix ${PREFIX})
else()
    set(prefix ${WORK}/prefix)
    run_checked(${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG} --prefix ${prefix})
endif()

# The strictest C99 the compiler knows: the public headers must stay plain C.
set(c_warnings -Wall -Wextra -Wpedantic -Werror)

if(MODE STREQUAL "find_package")
    string(REPLACE ";" " " c_flags "${c_warnings}")
    run_checked(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK}/build -G ${GENERATOR}
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${c_flags}"
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
    run_checked(${CMAKE_COMMAND} --build ${WORK}/build)
    # The imported target's location is in the host's build RPATH: no search path needed.
    run_checked(${WORK}/build/corvale_host)
    set(host_output "${run_output}")

    # The installed program finds the installed library through its own RPATH,
    # and its manual page is installed with it.
    run_checked(${prefix}/bin/corvale --version)
    if(NOT EXISTS ${prefix}/${MANDIR}/man1/corvale.1.gz)
        message(FATAL_ERROR "no manual page at ${prefix}/${MANDIR}/man1/corvale.1.gz")
    endif()
    if(NOT run_output MATCHES "^corvale ${VERSION}\ninstruction set: [^\n]+\n$")
        message(FATAL_ERROR "installed corvale --version printed:\n${run_output}")
    endif()
    run_checked(${prefix}/bin/corvale lines ${EXAMPLE})
    if(NOT run_output MATCHES ":9: Public Sub Initialise")
        message(FATAL_ERROR "installed corvale printed:\n${run_output}")
    endif()
elseif(MODE STREQUAL "pkg-config")
    set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
    unset(ENV{PKG_CONFIG_LIBDIR})
    run_checked(${PKG_CONFIG} --modversion corvale-parsers)
    string(STRIP "${run_output}" modversion)
    if(NOT modversion STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config reports version ${modversion}, the project is ${VERSION}")
    endif()
    run_checked(${PKG_CONFIG} --cflags --libs corvale-parsers)
    separate_arguments(pkg_flags UNIX_COMMAND "${run_output}")
    run_checked(${C_COMPILER} -std=c99 ${c_warnings} ${HOST_SOURCE}/host.c ${pkg_flags}
        -o ${WORK}/corvale_host)
    run_checked(${PKG_CONFIG} --variable=libdir corvale-parsers)
    string(STRIP "${run_output}" libdir)
    run_checked(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK}/corvale_host)
    set(host_output "${run_output}")
else()
    message(FATAL_ERROR "MODE must be find_package or pkg-config, not '${MODE}'")
endif()

file(READ ${EXPECTED} expected)
string(CONFIGURE "${expected}" expected @ONLY)
if(NOT host_output STREQUAL expected)
    message(FATAL_ERROR "the host printed:\n${host_output}\nexpected:\n${expected}")
endif()
message(STATUS "${MODE}: the host builds and runs against ${prefix}")

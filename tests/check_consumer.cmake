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
#         [-DSYSROOT=<root the packages were unpacked into, PREFIX under it>]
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
    # The files name the prefix they were installed as: for packages unpacked
    # into a scratch root, the root is pkg-config's sysroot, as for a staged
    # install, and pkg-config puts it in front of every path it prints.
    set(installed_prefix ${prefix})
    set(root "")
    if(DEFINED SYSROOT)
        set(ENV{PKG_CONFIG_SYSROOT_DIR} ${SYSROOT})
        set(root ${SYSROOT})
        string(LENGTH "${SYSROOT}" root_length)
        string(SUBSTRING "${prefix}" ${root_length} -1 installed_prefix)
    endif()
    # /usr/include and /usr/lib... printed too, for the comparison below.
    set(ENV{PKG_CONFIG_ALLOW_SYSTEM_CFLAGS} 1)
    set(ENV{PKG_CONFIG_ALLOW_SYSTEM_LIBS} 1)
    run_checked(${PKG_CONFIG} --modversion corvale-parsers)
    string(STRIP "${run_output}" modversion)
    if(NOT modversion STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config reports version ${modversion}, the project is ${VERSION}")
    endif()
    # Plain paths, with nothing like lib/pkgconfig/../.. in them.
    foreach(variable prefix libdir includedir)
        run_checked(${PKG_CONFIG} --variable=${variable} corvale-parsers)
        string(STRIP "${run_output}" ${variable})
    endforeach()
    foreach(expected "prefix=${root}${installed_prefix}" "libdir=${root}${installed_prefix}/${LIBDIR}"
                     "includedir=${root}${installed_prefix}/include")
        string(REGEX MATCH "^[a-z]+" variable "${expected}")
        if(NOT "${variable}=${${variable}}" STREQUAL expected)
            message(FATAL_ERROR "pkg-config --variable=${variable}: '${${variable}}', expected ${expected}")
        endif()
    endforeach()
    run_checked(${PKG_CONFIG} --cflags --libs corvale-parsers)
    string(STRIP "${run_output}" flags)
    set(expected "-I${includedir} -L${libdir} -lCorvaleParsers")
    if(NOT flags STREQUAL expected)
        message(FATAL_ERROR "pkg-config --cflags --libs: '${flags}', expected '${expected}'")
    endif()
    separate_arguments(pkg_flags UNIX_COMMAND "${flags}")
    run_checked(${C_COMPILER} -std=c99 ${c_warnings} ${HOST_SOURCE}/host.c ${pkg_flags}
        -o ${WORK}/corvale_host)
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

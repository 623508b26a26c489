# SPDX-License-Identifier: MIT
# Install rules: the header, the shared library, the corvale program, a CMake
# package (find_package(CorvaleParsers CONFIG) -> CorvaleParsers::CorvaleParsers)
# and a pkg-config file (pkg-config corvale-parsers). Every path is relative to
# the install prefix, so an installed tree (or an unpacked archive) can be
# moved as a whole.
#
# Three components, as a distribution splits a library: `runtime` (what a host
# loads: the versioned shared library, the DLL on Windows), `development` (what
# a host is built with: headers, the unversioned .so link or import library,
# the CMake and pkg-config files) and `program` (corvale).
include(CMakePackageConfigHelpers)

set(CORVALE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/CorvaleParsers
    CACHE STRING "Where the CMake package files go, relative to the prefix")
set(CORVALE_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    CACHE STRING "Where the pkg-config file goes, relative to the prefix")
mark_as_advanced(CORVALE_INSTALL_CMAKEDIR CORVALE_INSTALL_PKGCONFIGDIR)

# On Windows the DLL goes to bin/ beside the program and the import library to lib/.
install(TARGETS CorvaleParsers EXPORT CorvaleParsersTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# The installed program finds the installed library next to it, wherever the
# prefix is, without LD_LIBRARY_PATH.
if(NOT WIN32)
    file(RELATIVE_PATH corvale_bin_to_lib
        /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
    if(APPLE)
        set(corvale_origin @loader_path)
    else()
        set(corvale_origin $ORIGIN)
    endif()
    set_target_properties(corvale PROPERTIES INSTALL_RPATH ${corvale_origin}/${corvale_bin_to_lib})
endif()
install(TARGETS corvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# corvale's manual page goes wherever the program goes, compressed as
# Debian's policy asks (man reads it either way). Windows has no man.
if(NOT WIN32)
    set(corvale_manual_source ${PROJECT_SOURCE_DIR}/tools/corvale/corvale.1)
    find_program(CORVALE_GZIP gzip)
    mark_as_advanced(CORVALE_GZIP)
    if(CORVALE_GZIP)
        set(corvale_manual_page ${PROJECT_BINARY_DIR}/man/corvale.1.gz)
        # -9n: compressed at the most, without a name or time stamp in the header.
        add_custom_command(OUTPUT ${corvale_manual_page}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
            COMMAND ${CMAKE_COMMAND} -E copy ${corvale_manual_source} ${PROJECT_BINARY_DIR}/man/corvale.1
            COMMAND ${CORVALE_GZIP} -9nf ${PROJECT_BINARY_DIR}/man/corvale.1
            DEPENDS ${corvale_manual_source}
            COMMENT "Compressing corvale's manual page"
            VERBATIM)
        add_custom_target(corvale_manual_page ALL DEPENDS ${corvale_manual_page})
    else()
        set(corvale_manual_page ${corvale_manual_source})
    endif()
    install(FILES ${corvale_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endif()

install(EXPORT CorvaleParsersTargets
    NAMESPACE CorvaleParsers::
    DESTINATION ${CORVALE_INSTALL_CMAKEDIR}
    COMPONENT development)
configure_package_config_file(
    ${PROJECT_SOURCE_DIR}/cmake/CorvaleParsersConfig.cmake.in
    ${PROJECT_BINARY_DIR}/CorvaleParsersConfig.cmake
    INSTALL_DESTINATION ${CORVALE_INSTALL_CMAKEDIR})
# The C boundary of one major version stays compatible: the same rule as SOVERSION.
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/CorvaleParsersConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/CorvaleParsersConfig.cmake
    ${PROJECT_BINARY_DIR}/CorvaleParsersConfigVersion.cmake
    DESTINATION ${CORVALE_INSTALL_CMAKEDIR}
    COMPONENT development)

# pkg-config: the .pc file names plain paths (prefix=/usr, libdir=${prefix}/lib/...),
# from the prefix the files are installed under, so it is written at install
# time (CorvaleInstallPkgConfig.cmake.in): `cmake --install --prefix` and the
# Debian packages each get their own. An archive is unpacked wherever its user
# chooses and has no such prefix: for CPack's archive generators
# (packaging/debian/cpack_options.cmake sets CORVALE_RELOCATABLE_PKGCONFIG) the
# prefix is found from the .pc file's own folder (${pcfiledir}).
if(NOT IS_ABSOLUTE "${CORVALE_INSTALL_PKGCONFIGDIR}")
    file(RELATIVE_PATH corvale_pc_to_prefix /prefix/${CORVALE_INSTALL_PKGCONFIGDIR} /prefix)
    string(REGEX REPLACE "/$" "" corvale_pc_to_prefix "${corvale_pc_to_prefix}")
endif()
foreach(kind IN ITEMS LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
        set(corvale_pc_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
        set(corvale_pc_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
endforeach()
# The module name is lower case, as the libraries beside it in a system's
# pkgconfig folder are named. The prefix is left for the install step.
set(corvale_pc_prefix "@corvale_pc_prefix@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/corvale-parsers.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/corvale-parsers.pc.in @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/CorvaleInstallPkgConfig.cmake.in
    ${PROJECT_BINARY_DIR}/pkgconfig/install_pkgconfig.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/pkgconfig/install_pkgconfig.cmake COMPONENT development)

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

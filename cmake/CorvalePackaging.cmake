# SPDX-License-Identifier: MIT
# CPack: a .tar.gz of the whole installed tree and, on Linux, three Debian
# packages split by install component as Debian splits a library
# (`cpack -G "TGZ;DEB"` in a build folder, or the `package` workflow preset):
#   libcorvaleparsers<SOVERSION>  runtime      the shared library
#   libcorvaleparsers-dev         development  headers, .so link, CMake and pkg-config files
#   corvale                       program      the command-line program
set(CPACK_PACKAGE_NAME CorvaleParsers)
set(CPACK_PACKAGE_VENDOR "The CorvaleParsers developers")
set(CPACK_PACKAGE_CONTACT "The CorvaleParsers developers <corvale-parsers@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/debian/cpack_options.cmake)
# Packaged binaries carry no symbol tables.
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
    set(CPACK_GENERATOR TGZ)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        list(APPEND CPACK_GENERATOR DEB)
    endif()
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

# The archive is one tree of every component; the Debian packages are one a component.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development program)

# Debian. The runtime package's name carries the SOVERSION, as its SONAME does
# (libCorvaleParsers.so.0 -> libcorvaleparsers0).
get_target_property(corvale_soversion CorvaleParsers SOVERSION)
set(corvale_deb_runtime libcorvaleparsers${corvale_soversion})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${corvale_deb_runtime})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcorvaleparsers-dev)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME corvale)
set(CPACK_DEBIAN_PACKAGE_SOURCE corvale-parsers)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION devel)

set(corvale_deb_about
    "CorvaleParsers reports on which lines procedures begin in Visual Basic\n"
    "text and function bodies open in C, C++ and C# text, and replaces whole\n"
    "words in UTF-16 text, through a plain C interface of five functions.\n"
    "\n")
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "procedure lines and whole-word replacement in source text - library\n"
    ${corvale_deb_about}
    "This package holds the shared library.")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "procedure lines and whole-word replacement in source text - development files\n"
    ${corvale_deb_about}
    "This package holds what a host is built with: the C header, the link to\n"
    "the library, the CMake package (find_package(CorvaleParsers)) and the\n"
    "pkg-config module (corvale-parsers).")
string(CONCAT CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "procedure lines and whole-word replacement in source text - program\n"
    ${corvale_deb_about}
    "This package holds corvale, which prints the lines the library reports\n"
    "for files on disk and replaces whole words in them.")

# Dependencies: on the C and C++ runtimes from dpkg-shlibdeps; the generated
# shlibs file lets other packages depend on the library by SONAME. The
# development files and the program go with the library of their own version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the library corvale links in the build tree: it is in
# another package, which is not installed.
get_target_property(corvale_library_dir CorvaleParsers LIBRARY_OUTPUT_DIRECTORY)
if(NOT corvale_library_dir)
    get_target_property(corvale_library_dir CorvaleParsers BINARY_DIR)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${corvale_library_dir})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)

include(CPack)

cpack_add_component(runtime DISPLAY_NAME "Shared library")
cpack_add_component(development DISPLAY_NAME "Development files" DEPENDS runtime)
cpack_add_component(program DISPLAY_NAME "corvale" DEPENDS runtime)

# Every Debian package has its copyright file and changelog under
# /usr/share/doc/<package>. They are installed with their component only
# (EXCLUDE_FROM_ALL), so a plain install and the .tar.gz leave them out.
# corvale's manual page is installed with the program (CorvaleInstall.cmake).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(corvale_debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
    set(corvale_debian_build_dir ${PROJECT_BINARY_DIR}/debian)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/LICENSE ${corvale_debian_dir}/changelog)

    # The copyright file in Debian's machine-readable format, from LICENSE:
    # the permission text indented by a space, its empty lines written " .".
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE corvale_licence)
    if(NOT corvale_licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
        message(FATAL_ERROR "LICENSE: no 'Copyright (c) ...' line followed by the licence text")
    endif()
    set(corvale_copyright "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\n\n" "\n.\n" corvale_licence_text "${CMAKE_MATCH_2}")
    string(REPLACE "\n" "\n " corvale_licence_text " ${corvale_licence_text}")
    configure_file(${corvale_debian_dir}/copyright.in ${corvale_debian_build_dir}/copyright @ONLY)

    # The changelog's newest entry names the version being packaged.
    file(STRINGS ${corvale_debian_dir}/changelog corvale_changelog_top LIMIT_COUNT 1)
    if(NOT corvale_changelog_top MATCHES "^corvale-parsers \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "packaging/debian/changelog: its first entry is not for version "
            "${PROJECT_VERSION}: '${corvale_changelog_top}'")
    endif()
    find_program(CORVALE_GZIP gzip REQUIRED)
    mark_as_advanced(CORVALE_GZIP)
    # -9n: compressed at the most, without a name or time stamp in the header.
    execute_process(COMMAND ${CORVALE_GZIP} -9nc ${corvale_debian_dir}/changelog
        OUTPUT_FILE ${corvale_debian_build_dir}/changelog.gz
        COMMAND_ERROR_IS_FATAL ANY)

    foreach(component IN ITEMS runtime development program)
        string(TOUPPER ${component} upper)
        set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
        install(FILES ${corvale_debian_build_dir}/copyright ${corvale_debian_build_dir}/changelog.gz
            DESTINATION ${docdir} COMPONENT ${component} EXCLUDE_FROM_ALL)
    endforeach()
endif()

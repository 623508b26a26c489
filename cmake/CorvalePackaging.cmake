# CPack: a .tar.gz of the installed tree and a Debian package of the same
# files (`cpack -G "TGZ;DEB"` in a build folder, or the `package` workflow preset).
set(CPACK_PACKAGE_NAME CorvaleParsers)
set(CPACK_PACKAGE_VENDOR "CorvaleParsers developers")
set(CPACK_PACKAGE_CONTACT "CorvaleParsers developers <corvale-parsers@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "A shared library with a plain C boundary that reports on which lines procedures begin in Visual Basic text and function bodies open in C, C++ and C# text, and replaces whole words in UTF-16 text; with its header, CMake and pkg-config files and the corvale command-line program.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
if(NOT CPACK_GENERATOR)
    set(CPACK_GENERATOR TGZ)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        list(APPEND CPACK_GENERATOR DEB)
    endif()
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

# Debian: package names are lower case; the dependencies on the C and C++
# runtimes come from dpkg-shlibdeps, and the generated shlibs file with its
# ldconfig trigger lets other packages depend on this one by SONAME.
set(CPACK_DEBIAN_PACKAGE_NAME corvale-parsers)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

include(CPack)

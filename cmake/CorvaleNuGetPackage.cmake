# SPDX-License-Identifier: MIT
# The NuGet package Corvale.Parsers (target corvale_nuget_package, into
# <build>/nuget/): the C# binding compiled by Mono's mcs for .NET Framework
# 4.5 (lib/net45), and the native library where .NET looks for it: this
# build's for linux-x64 (with CORVALE_STATIC_RUNTIME, so that it needs glibc
# alone) and the two mingw-w64 DLLs, built here from the same sources with
# their toolchain files. The nuget workflow preset makes it from a clean
# checkout (Debian: mono-mcs, g++-mingw-w64-i686, g++-mingw-w64-x86-64).
include(ExternalProject)
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter)
find_program(CORVALE_MCS mcs REQUIRED)
if(NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" AND CORVALE_STATIC_RUNTIME))
    message(FATAL_ERROR "CORVALE_NUGET_PACKAGE: a build for x86_64 Linux with CORVALE_STATIC_RUNTIME=ON")
endif()

set(nuget_dir ${PROJECT_BINARY_DIR}/nuget)
set(package_files
    LICENSE=${PROJECT_SOURCE_DIR}/LICENSE
    README.md=${PROJECT_SOURCE_DIR}/bindings/dotnet/package/README.md)

foreach(runtime win-x64 win-x86)
    if(runtime STREQUAL "win-x64")
        set(triplet x86_64-w64-mingw32)
    else()
        set(triplet i686-w64-mingw32)
    endif()
    ExternalProject_Add(corvale_nuget_${runtime}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PROJECT_BINARY_DIR}/${runtime}
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/${triplet}.cmake
                   -DCMAKE_BUILD_TYPE=Release -DCORVALE_WARNINGS_AS_ERRORS=ON
                   -DCORVALE_BUILD_TESTS=OFF -DCORVALE_INSTALL=OFF
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target CorvaleParsers
        INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${nuget_dir}/${runtime}
                COMMAND ${triplet}-strip --strip-unneeded -o ${nuget_dir}/${runtime}/CorvaleParsers.dll
                        <BINARY_DIR>/bin/CorvaleParsers.dll
        BUILD_ALWAYS ON
        USES_TERMINAL_BUILD ON)
    list(APPEND package_files
        runtimes/${runtime}/native/CorvaleParsers.dll=${nuget_dir}/${runtime}/CorvaleParsers.dll)
endforeach()

# .NET loads lib<name>.so from runtimes/linux-x64/native for DllImport("CorvaleParsers").
set(linux_library ${nuget_dir}/linux-x64/libCorvaleParsers.so)
add_custom_command(OUTPUT ${linux_library}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${nuget_dir}/linux-x64
    COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${linux_library} $<TARGET_FILE:CorvaleParsers>
    DEPENDS CorvaleParsers
    VERBATIM)
list(APPEND package_files runtimes/linux-x64/native/libCorvaleParsers.so=${linux_library})

set(binding_dir ${PROJECT_SOURCE_DIR}/bindings/dotnet/Corvale)
set(binding_sources ${binding_dir}/NativeMethods.cs ${binding_dir}/Parsers.cs
    ${binding_dir}/ReplacedText.cs ${binding_dir}/ScanLock.cs)
set(assembly ${nuget_dir}/net45/Corvale.dll)
add_custom_command(OUTPUT ${assembly}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${nuget_dir}/net45
    COMMAND ${CORVALE_MCS} -nologo -warnaserror -langversion:6 -optimize+ -target:library
            -out:${assembly} ${binding_sources}
    DEPENDS ${binding_sources}
    VERBATIM)
list(APPEND package_files lib/net45/Corvale.dll=${assembly})

set(builder ${PROJECT_SOURCE_DIR}/bindings/dotnet/package/build_nuget_package.py)
set(package ${nuget_dir}/Corvale.Parsers.${PROJECT_VERSION}.nupkg)
add_custom_target(corvale_nuget_package ALL
    COMMAND ${Python3_EXECUTABLE} ${builder} --version ${PROJECT_VERSION} --output ${nuget_dir} ${package_files}
    DEPENDS ${assembly} ${linux_library} ${builder} ${PROJECT_SOURCE_DIR}/packaging/zip_archive.py
            ${PROJECT_SOURCE_DIR}/bindings/dotnet/package/Corvale.Parsers.nuspec
    COMMENT "Writing ${package}"
    VERBATIM)
add_dependencies(corvale_nuget_package corvale_nuget_win-x64 corvale_nuget_win-x86)

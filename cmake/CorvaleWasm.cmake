# SPDX-License-Identifier: MIT
# The library as a WebAssembly module for JavaScript hosts (the wasm preset,
# cmake/toolchains/wasm32-wasi.cmake), built twice: with the engine's vector
# instructions (-msimd128) and without, for the engines that lack them, which
# cannot even load a module that holds one. The JavaScript package in
# bindings/js picks one at load time; the build writes both into its wasm/
# folder, where `npm pack` finds them.
#
# A module exports the five functions, its memory and the text buffers of
# src/frame/wasm_exports.cpp. It is a WASI "reactor" (no main) whose C
# library makes no system call at run time, so it imports nothing.

# There is no shared library in WebAssembly: the module takes its place.
set_target_properties(CorvaleParsers PROPERTIES EXCLUDE_FROM_ALL ON)

set(CORVALE_WASM_EXPORTS parse_vb parse_c parser_clear replace free_string
    allocate_text release_text units_from_utf8)
set(CORVALE_JS_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/bindings/js)

# The library's objects and the reference walks once more, with -msimd128.
foreach(objects corvale_objects corvale_reference)
    get_target_property(sources ${objects} SOURCES)
    list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/src/)
    add_library(${objects}_simd OBJECT ${sources})
    target_compile_options(${objects}_simd PUBLIC -msimd128)
    set_target_properties(${objects}_simd PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endforeach()
target_include_directories(corvale_objects_simd PUBLIC
    $<TARGET_PROPERTY:corvale_objects,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(corvale_objects_simd PUBLIC CORVALE_BUILDING_LIBRARY)
target_link_libraries(corvale_objects_simd PUBLIC corvale_build_flags)
target_link_libraries(corvale_reference_simd PUBLIC corvale_objects_simd)

# corvale_wasm_module(NAME OBJECTS SOURCES EXPORTS...): NAME.wasm from the
# list SOURCES and the list of object libraries OBJECTS (each named: the
# objects of one an object library links are not passed on), exporting
# EXPORTS and its memory.
function(corvale_wasm_module name objects source)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${objects})
    list(TRANSFORM ARGN PREPEND "-Wl,--export=" OUTPUT_VARIABLE exports)
    target_link_options(${name} PRIVATE -mexec-model=reactor ${exports} -Wl,--strip-debug)
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/wasm)
endfunction()

foreach(variant "" _simd)
    set(module corvale_parsers${variant})
    corvale_wasm_module(${module} corvale_objects${variant} ${PROJECT_SOURCE_DIR}/src/frame/wasm_exports.cpp
        ${CORVALE_WASM_EXPORTS})
    add_custom_command(TARGET ${module} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVALE_JS_PACKAGE_DIR}/wasm
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${module}> ${CORVALE_JS_PACKAGE_DIR}/wasm/
        VERBATIM)
endforeach()

# The npm package: the tarball `npm pack` makes of bindings/js with the two
# modules, written into <build>/npm/ (the npm workflow preset).
find_program(CORVALE_NPM npm)
if(CORVALE_NPM)
    set(npm_dir ${PROJECT_BINARY_DIR}/npm)
    add_custom_target(corvale_npm_package
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${npm_dir}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_dir}
        COMMAND ${CORVALE_NPM} pack --silent --pack-destination ${npm_dir}
        DEPENDS corvale_parsers corvale_parsers_simd
        WORKING_DIRECTORY ${CORVALE_JS_PACKAGE_DIR}
        COMMENT "Packing the npm package into ${npm_dir}"
        VERBATIM)
endif()

# The package's tests under Node, on the modules just built.
enable_testing()
find_program(CORVALE_NODE NAMES node nodejs REQUIRED)
add_test(NAME corvale_js_tests
    COMMAND ${CORVALE_NODE} --test test/parsers.test.js test/browser.test.js
    WORKING_DIRECTORY ${CORVALE_JS_PACKAGE_DIR})
set_tests_properties(corvale_js_tests PROPERTIES LABELS unit)

# The differential fuzz targets in one module, each entry point under a name
# of its own, with the reference walks and the library built with -msimd128:
# fuzz/wasm_replay.test.mjs replays the fuzz inputs through it under Node,
# holding the portable and the WebAssembly SIMD walks to the references.
set(differential_targets parse_vb_differential parse_c_differential replace_differential)
set(differential_sources ${PROJECT_SOURCE_DIR}/fuzz/wasm_differential.cpp)
foreach(target ${differential_targets})
    set(source ${PROJECT_SOURCE_DIR}/fuzz/${target}_fuzzer.cpp)
    set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS LLVMFuzzerTestOneInput=${target})
    list(APPEND differential_sources ${source})
endforeach()
corvale_wasm_module(corvale_differential "corvale_objects_simd;corvale_reference_simd"
    "${differential_sources};${PROJECT_SOURCE_DIR}/src/frame/wasm_exports.cpp"
    ${differential_targets} allocate_text release_text row_fragments row_fragments_length compares_simd128)
target_include_directories(corvale_differential PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_test(NAME corvale_wasm_differential
    COMMAND ${CORVALE_NODE} --test ${PROJECT_SOURCE_DIR}/fuzz/wasm_replay.test.mjs)
set_tests_properties(corvale_wasm_differential PROPERTIES
    LABELS unit
    ENVIRONMENT CORVALE_WASM_DIFFERENTIAL=$<TARGET_FILE:corvale_differential>)

# SPDX-License-Identifier: MIT
# corvale_build_flags: the warning and sanitizer options every target of the
# project links to. Compiler-specific flags stay behind compiler checks so
# that MSVC builds the same sources.
add_library(corvale_build_flags INTERFACE)
target_compile_features(corvale_build_flags INTERFACE cxx_std_20)

if(MSVC)
    target_compile_options(corvale_build_flags INTERFACE /W4 /utf-8
        $<$<BOOL:${CORVALE_WARNINGS_AS_ERRORS}>:/WX>)
else()
    target_compile_options(corvale_build_flags INTERFACE -Wall -Wextra -Wpedantic
        $<$<BOOL:${CORVALE_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

if(CORVALE_SANITIZE)
    if(MSVC)
        target_compile_options(corvale_build_flags INTERFACE /fsanitize=${CORVALE_SANITIZE})
    else()
        target_compile_options(corvale_build_flags INTERFACE
            -fsanitize=${CORVALE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(corvale_build_flags INTERFACE -fsanitize=${CORVALE_SANITIZE})
    endif()
endif()

# Coverage feedback for libFuzzer in every object the fuzz targets link; the
# targets themselves add the fuzzer's main (fuzz/CMakeLists.txt).
if(CORVALE_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(corvale_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

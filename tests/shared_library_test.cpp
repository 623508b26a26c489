// Loads the built shared library by its file name, as a host does, and calls
// the exports it resolves by name.

#include <gtest/gtest.h>

#include <corvale_parsers.h>

#include <string>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
using library_handle = HMODULE;
library_handle open_library(const char* path) { return LoadLibraryA(path); }
void* symbol(library_handle library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}
void close_library(library_handle library) { FreeLibrary(library); }
#else
using library_handle = void*;
library_handle open_library(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void* symbol(library_handle library, const char* name) { return dlsym(library, name); }
void close_library(library_handle library) { dlclose(library); }
#endif

using parse_function = const int32_t*(CORVALE_CALL*)(const corvale_unit*);
using clear_function = void(CORVALE_CALL*)();
using replace_function = corvale_unit*(CORVALE_CALL*)(const corvale_unit*, const corvale_unit*,
                                                      const corvale_unit*);
using free_function = void(CORVALE_CALL*)(corvale_unit*);

TEST(SharedLibrary, LoadsAndScansThroughResolvedNames)
{
    library_handle library = open_library(CORVALE_LIBRARY_PATH);
    ASSERT_NE(library, nullptr) << CORVALE_LIBRARY_PATH;

    for (const char* name : {"parse_vb", "parse_c", "parser_clear", "replace", "free_string"})
        EXPECT_NE(symbol(library, name), nullptr) << name;

    auto scan_vb = reinterpret_cast<parse_function>(symbol(library, "parse_vb"));
    auto scan_c = reinterpret_cast<parse_function>(symbol(library, "parse_c"));
    auto clear = reinterpret_cast<clear_function>(symbol(library, "parser_clear"));
    ASSERT_NE(scan_vb, nullptr);
    ASSERT_NE(scan_c, nullptr);
    ASSERT_NE(clear, nullptr);

    const std::u16string text = u"Sub A()\nEnd Sub\nFunction B()\n";
    const int32_t* list = scan_vb(reinterpret_cast<const corvale_unit*>(text.c_str()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list[2], 3);

    // The C-family scanner fills the same list, replacing what it held.
    const std::u16string c_text = u"int f(void)\n{\n}\n";
    list = scan_c(reinterpret_cast<const corvale_unit*>(c_text.c_str()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 1);
    clear();

    auto replace_words = reinterpret_cast<replace_function>(symbol(library, "replace"));
    auto release = reinterpret_cast<free_function>(symbol(library, "free_string"));
    ASSERT_NE(replace_words, nullptr);
    ASSERT_NE(release, nullptr);
    const std::u16string source = u"int a = a1 + a;", find = u"a", with = u"b";
    corvale_unit* renamed = replace_words(reinterpret_cast<const corvale_unit*>(source.c_str()),
                                          reinterpret_cast<const corvale_unit*>(find.c_str()),
                                          reinterpret_cast<const corvale_unit*>(with.c_str()));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(renamed)), u"int b = a1 + b;");
    release(renamed);
    release(nullptr);

    EXPECT_EQ(symbol(library, "run_scan"), nullptr);
    EXPECT_EQ(symbol(library, "grown_capacity"), nullptr);
    close_library(library);
}

}  // namespace

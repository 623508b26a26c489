// SPDX-License-Identifier: MIT
// Loads the built shared library by its file name, as a host does, calls the
// exports it resolves by name, and unloads it again.

#include <gtest/gtest.h>

#include <corvale_parsers.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#  include "program_folder.hpp"
#  include <psapi.h>
#else
#  include <dlfcn.h>
#  if defined(__GLIBC__)
#    include <malloc.h>
#  endif
#endif

namespace {

#if defined(_WIN32)
using library_handle = HMODULE;
library_handle open_library()
{
    return LoadLibraryW((program_folder() / CORVALE_LIBRARY_NAME).wstring().c_str());
}
void* symbol(library_handle library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}
bool close_library(library_handle library) { return FreeLibrary(library) != 0; }

// The process's commit charge: heap blocks as large as the list come from the
// system and go back to it when released.
std::optional<std::size_t> memory_in_use()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return std::nullopt;
    return counters.PagefileUsage;
}
#else
using library_handle = void*;
library_handle open_library() { return dlopen(CORVALE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL); }
void* symbol(library_handle library, const char* name) { return dlsym(library, name); }
bool close_library(library_handle library) { return dlclose(library) == 0; }

std::optional<std::size_t> memory_in_use()
{
#  if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#  else
    return std::nullopt;
#  endif
}
#endif

using parse_function = const int32_t*(CORVALE_CALL*)(const corvale_unit*);
using clear_function = void(CORVALE_CALL*)();
using replace_function = corvale_unit*(CORVALE_CALL*)(const corvale_unit*, const corvale_unit*,
                                                      const corvale_unit*);
using free_function = void(CORVALE_CALL*)(corvale_unit*);

const corvale_unit* units(const std::u16string& text)
{
    return reinterpret_cast<const corvale_unit*>(text.c_str());
}

TEST(SharedLibrary, LoadsAndScansThroughResolvedNames)
{
    library_handle library = open_library();
    ASSERT_NE(library, nullptr);

    for (const char* name : {"parse_vb", "parse_c", "parser_clear", "replace", "free_string"})
        EXPECT_NE(symbol(library, name), nullptr) << name;

    auto scan_vb = reinterpret_cast<parse_function>(symbol(library, "parse_vb"));
    auto scan_c = reinterpret_cast<parse_function>(symbol(library, "parse_c"));
    auto clear = reinterpret_cast<clear_function>(symbol(library, "parser_clear"));
    ASSERT_NE(scan_vb, nullptr);
    ASSERT_NE(scan_c, nullptr);
    ASSERT_NE(clear, nullptr);

    const int32_t* list = scan_vb(units(u"Sub A()\nEnd Sub\nFunction B()\n"));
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
    EXPECT_TRUE(close_library(library));
}

// Each round loads the library, fills its result list with a million lines,
// and unloads it. Unloading must release the list: otherwise every round
// would leave another 4 MiB behind.
TEST(SharedLibrary, UnloadReleasesTheListAndTheLibraryLoadsAgain)
{
    constexpr int32_t reported = 1'000'000;
    std::u16string text;
    text.reserve(static_cast<std::size_t>(reported) * 4);
    for (int32_t line = 0; line < reported; ++line) text += u"Sub\n";

    constexpr int rounds = 4;
    std::optional<std::size_t> after_first_round;
    std::optional<std::size_t> after_last_round;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        library_handle library = open_library();
        ASSERT_NE(library, nullptr);
        auto scan_vb = reinterpret_cast<parse_function>(symbol(library, "parse_vb"));
        ASSERT_NE(scan_vb, nullptr);

        const int32_t* list = scan_vb(units(text));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list[0], reported);
        EXPECT_EQ(list[1], 1);
        EXPECT_EQ(list[reported], reported);

        ASSERT_TRUE(close_library(library));
        (round == 1 ? after_first_round : after_last_round) = memory_in_use();
    }

    if (!after_first_round || !after_last_round) GTEST_SKIP() << "no measure of memory in use here";
    const std::size_t list_bytes = static_cast<std::size_t>(reported) * sizeof(int32_t);
    const std::size_t growth = *after_last_round > *after_first_round ? *after_last_round - *after_first_round : 0;
    EXPECT_LT(growth, list_bytes / 2) << "memory in use after round 1: " << *after_first_round
                                      << ", after round " << rounds << ": " << *after_last_round;
}

// A freshly loaded library classifies its first units beyond Latin-1 (on
// Windows by asking the system, once) while several threads call replace at
// the same moment: each must see the finished classification. Here the
// Cyrillic letter before the first "a" keeps it from being a whole word.
TEST(SharedLibrary, FirstClassificationOnManyThreadsAtOnce)
{
    library_handle library = open_library();
    ASSERT_NE(library, nullptr);
    auto replace_words = reinterpret_cast<replace_function>(symbol(library, "replace"));
    auto release = reinterpret_cast<free_function>(symbol(library, "free_string"));
    ASSERT_NE(replace_words, nullptr);
    ASSERT_NE(release, nullptr);

    const std::u16string text = u"\u0436a a \u0431\u0430 1a", find = u"a", with = u"b";
    const std::u16string expected = u"\u0436a b \u0431\u0430 1a";
    constexpr int thread_count = 8;
    constexpr int calls_per_thread = 200;
    // The threads start together from a spin on a counter: std::latch waits
    // through the runtime's atomic waiting, which mingw-w64's GCC 12 runtime
    // can leave asleep after the last arrival.
    std::atomic<int> not_started{thread_count};
    std::vector<int> wrong(thread_count, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            not_started.fetch_sub(1);
            while (not_started.load() > 0) std::this_thread::yield();
            for (int call = 0; call < calls_per_thread; ++call) {
                corvale_unit* result = replace_words(units(text), units(find), units(with));
                if (result == nullptr || std::u16string(reinterpret_cast<const char16_t*>(result)) != expected)
                    ++wrong[static_cast<std::size_t>(t)];
                release(result);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < thread_count; ++t) EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
    EXPECT_TRUE(close_library(library));
}

}  // namespace

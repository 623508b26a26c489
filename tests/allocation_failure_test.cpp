// SPDX-License-Identifier: MIT
// Runs every call out of memory at each request it makes for memory (each
// allocation and each growth): the call must return null, keep nothing it
// allocated except the result list's own storage, and leave the library
// answering the next call correctly.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "frame/result_list.hpp"
#include "frame/scan_frame.hpp"
#include "repeated_text.hpp"
#include "scan_results.hpp"
#include "scanners/c_family.hpp"
#include "scanners/visual_basic.hpp"

namespace {

using walk_function = bool (*)(const corvale::unit*, corvale::result_list&) noexcept;
using scan_function = const int32_t* (*)(const corvale_unit*);

struct scan_case {
    const char* name;
    scan_function scan;
    walk_function walk;
    std::u16string text;
};

// Texts that reach each kind of request: the count placeholder and growths
// of the list from its first block through several moves (a scan folds the
// text as it reads it, so it asks for nothing else).
std::vector<scan_case> scan_cases()
{
    return {
        {"vb: empty text", parse_vb, corvale::visual_basic::walk, u""},
        {"vb: nothing reported", parse_vb, corvale::visual_basic::walk, u"x = 1\n"},
        {"vb: one procedure", parse_vb, corvale::visual_basic::walk, u"Sub Main()\nEnd Sub\n"},
        {"vb: list grows and moves", parse_vb, corvale::visual_basic::walk,
         repeated(u"Sub A()\n' Sub no\nSet x = y\nEnd Sub\n", 700)},
        {"c: nothing reported", parse_c, corvale::c_family::walk, u"int x = (1);\n"},
        {"c: one body", parse_c, corvale::c_family::walk, u"int main(void)\n{\n}\n"},
        {"c: list grows and moves", parse_c, corvale::c_family::walk,
         repeated(u"void f(int a)\n{\n  if (a) { g(\"{\"); }\n}\n// h() {\n", 700)},
    };
}

const counting_allocator::failure failure_modes[] = {
    counting_allocator::failure::only_at,
    counting_allocator::failure::from,
};

const char* mode_name(counting_allocator::failure mode)
{
    return mode == counting_allocator::failure::only_at ? "only that request fails"
                                                        : "that and every later request fail";
}

// The frame and walk exactly as the exports run them, but on a list of the
// test's own that starts without storage, so that every growth is reached.
TEST(AllocationFailure, ScanFrameFailsCleanlyAtEveryRequest)
{
    for (const scan_case& c : scan_cases()) {
        SCOPED_TRACE(c.name);
        const corvale::unit* text = reinterpret_cast<const corvale::unit*>(c.text.c_str());

        std::vector<int32_t> expected;
        std::size_t requests = 0;
        {
            corvale::result_list list;
            const counting_allocator memory;
            const int32_t* answer = corvale::run_scan(list, text, c.walk);
            ASSERT_NE(answer, nullptr);
            expected = reported_lines(answer);
            requests = memory.requests();
            list.release_storage();
            EXPECT_EQ(memory.live_blocks(), 0U);
        }
        EXPECT_EQ(expected, reported_lines(c.scan(units(c.text))));
        ASSERT_GE(requests, 1U) << "the placeholder asks for memory";

        for (const counting_allocator::failure mode : failure_modes) {
            for (std::size_t k = 1; k <= requests; ++k) {
                SCOPED_TRACE(testing::Message() << mode_name(mode) << ": request " << k << " of "
                                                << requests);
                corvale::result_list list;
                {
                    const counting_allocator memory(mode, k);
                    EXPECT_EQ(corvale::run_scan(list, text, c.walk), nullptr);
                    EXPECT_GE(memory.refused(), 1U);
                    EXPECT_EQ(memory.live_blocks(), list.capacity() > 0 ? 1U : 0U)
                        << "only the list's own storage may outlive the call";
                    EXPECT_EQ(memory.foreign_blocks(), 0U);
                }
                // The same list, with memory to spare again.
                counting_allocator memory;
                memory.adopt(list.data());
                const int32_t* answer = corvale::run_scan(list, text, c.walk);
                ASSERT_NE(answer, nullptr);
                EXPECT_EQ(reported_lines(answer), expected);
                list.release_storage();
                EXPECT_EQ(memory.live_blocks(), 0U);
                EXPECT_EQ(memory.foreign_blocks(), 0U);
            }
        }
    }
}

// Through the exported functions and the library's one list, whose storage
// survives from the call before (the allocator adopts it): a scan folds the
// text as it reads it, so once the list holds enough room a scan asks for no
// memory at all, and so cannot fail for want of it.
TEST(AllocationFailure, ExportedScannersAskForNothingOnceTheListFits)
{
    for (const scan_case& c : scan_cases()) {
        SCOPED_TRACE(c.name);
        const int32_t* answer = c.scan(units(c.text));
        ASSERT_NE(answer, nullptr);
        const std::vector<int32_t> expected = reported_lines(answer);

        counting_allocator memory(counting_allocator::failure::from, 1);
        memory.adopt(const_cast<int32_t*>(answer));
        answer = c.scan(units(c.text));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(reported_lines(answer), expected);
        EXPECT_EQ(memory.requests(), 0U);
        EXPECT_EQ(memory.live_blocks(), 1U) << "only the list's storage is held";
    }
}

struct replace_case {
    const char* name;
    std::u16string text;
    std::u16string find;
    std::u16string with;
};

std::u16string replaced(const replace_case& c)
{
    corvale_unit* output = replace(units(c.text), units(c.find), units(c.with));
    if (output == nullptr) return u"(null)";
    std::u16string copy(reinterpret_cast<const char16_t*>(output));
    free_string(output);
    return copy;
}

TEST(AllocationFailure, ReplaceReturnsNullAndKeepsNothing)
{
    const replace_case cases[] = {
        {"empty text", u"", u"a", u"b"},
        {"nothing to replace", repeated(u"x", 5000), u"a", u"b"},
        {"empty find copies", repeated(u"word ", 2000), u"", u"x"},
        {"output grows many times", repeated(u"a ", 3000), u"a", u"abcdefgh"},
        {"one growth spanning several steps", repeated(u"x", 20250), u"a", u"b"},
        {"with shorter than find", repeated(u"abc d abcd ", 2000), u"abc", u""},
        // Occurrences inside words passed over by the search until the output must grow.
        {"one-unit word inside words", repeated(u"xe ", 6000) + u"e", u"e", u"E"},
        // Candidates that fail late hand the search to the Two-Way search.
        {"self-similar word", repeated(u"a", 12000) + u" " + repeated(u"a", 300) + u"b", repeated(u"a", 300) + u"b",
         u"x"},
    };
    for (const replace_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string expected = replaced(c);
        ASSERT_NE(expected, u"(null)");

        std::size_t requests = 0;
        {
            const counting_allocator memory;
            EXPECT_EQ(replaced(c), expected);
            requests = memory.requests();
            EXPECT_EQ(memory.live_blocks(), 0U);
        }
        ASSERT_GE(requests, 1U);

        for (const counting_allocator::failure mode : failure_modes) {
            for (std::size_t k = 1; k <= requests; ++k) {
                SCOPED_TRACE(testing::Message() << mode_name(mode) << ": request " << k << " of "
                                                << requests);
                {
                    const counting_allocator memory(mode, k);
                    EXPECT_EQ(replace(units(c.text), units(c.find), units(c.with)), nullptr);
                    EXPECT_EQ(memory.live_blocks(), 0U) << "a failed call keeps nothing";
                    EXPECT_EQ(memory.foreign_blocks(), 0U);
                }
                EXPECT_EQ(replaced(c), expected);
            }
        }
    }
}

}  // namespace

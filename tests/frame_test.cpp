// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "frame/result_list.hpp"
#include "frame/scan_frame.hpp"
#include "scan_results.hpp"
#include "scanners/visual_basic.hpp"

namespace {

// Finding nothing still gives a list, whose first element, the count, is 0; null is kept for a
// scan that fails.
TEST(Frame, EmptyTextGivesOnlyTheCount)
{
    const int32_t* list = parse_vb(units(u""));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], 0);
}

TEST(Frame, SecondScanHoldsOnlyItsOwnLines)
{
    EXPECT_EQ(vb_lines(u"Sub A()\nSub B()\nSub C()\n"), (std::vector<int32_t>{1, 2, 3}));
    const int32_t* list = parse_vb(units(u"\nSub D()\n"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(vb_lines(u"x = 1\n"), std::vector<int32_t>{});
}

TEST(Frame, ClearEmptiesAndTheNextScanStartsAfresh)
{
    parser_clear();
    parser_clear();
    EXPECT_EQ(vb_lines(u"Sub A()\n"), std::vector<int32_t>{1});
    parser_clear();
    parser_clear();
    // Two empty lines come first, so 3 is expected: line numbers count from 1 in each scan's own
    // text.
    EXPECT_EQ(vb_lines(u"\n\nSub B()\n"), std::vector<int32_t>{3});
}

TEST(Frame, GrowsPastManyReports)
{
    std::u16string text;
    for (int i = 0; i < 100000; ++i) text += u"Sub A()\n";
    const std::vector<int32_t> lines = vb_lines(text);
    ASSERT_EQ(lines.size(), 100000U);
    EXPECT_EQ(lines.front(), 1);
    EXPECT_EQ(lines.back(), 100000);
}

// A scan asks for memory only to grow the list (it folds the text as it reads
// it, without a copy): on a list of its own that starts without storage, the
// placeholder and each growth on the way to 1001 elements fail in turn.
TEST(Frame, NullWhenMemoryRunsOutThenUsableAgain)
{
    std::u16string text;
    for (int i = 0; i < 1000; ++i) text += u"Sub A()\n";
    const auto* units = reinterpret_cast<const corvale::unit*>(text.c_str());

    for (std::size_t failing = 1; failing <= 5; ++failing) {
        // Each pass needs its own list: one that kept storage from the pass before would ask for
        // less memory and might not reach the failing request.
        corvale::result_list list;
        const int32_t* answer = nullptr;
        {
            const counting_allocator memory(counting_allocator::failure::from, failing);
            answer = corvale::run_scan(list, units, corvale::visual_basic::walk);
        }
        EXPECT_EQ(answer, nullptr) << "request " << failing << " fails";

        // The allocator's scope has ended, so the same list can grow again; a count of exactly
        // 1000 shows that no lines of the failed scan remain.
        answer = corvale::run_scan(list, units, corvale::visual_basic::walk);
        ASSERT_NE(answer, nullptr) << "request " << failing << " fails";
        EXPECT_EQ(answer[0], 1000) << "request " << failing << " fails";
        list.release_storage();
    }
}

TEST(ResultList, AppendFailsCleanlyWhenStorageCannotGrow)
{
    corvale::result_list list;
    bool appended = true;
    int32_t count = 0;
    {
        const counting_allocator memory(counting_allocator::failure::from, 2);
        while (appended) {
            // Each value equals its index, and count rises only on success, so it ends as both the
            // number of elements held and the value that was refused.
            appended = list.append(count);
            if (appended) ++count;
        }
    }

    ASSERT_GT(count, 0);
    EXPECT_EQ(list.size(), static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(list.data()[i], i);
    EXPECT_TRUE(list.append(count));
    EXPECT_EQ(list.data()[count], count);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "frame/result_list.hpp"
#include "scan_results.hpp"

namespace {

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

TEST(Frame, NullWhenMemoryRunsOutThenUsableAgain)
{
    std::u16string text;
    for (int i = 0; i < 1000; ++i) text += u"Sub A()\n";

    for (int allowed = 0; allowed < 4; ++allowed) {
        const int32_t* list = nullptr;
        {
            const counting_allocator memory(counting_allocator::failure::from, allowed + 1);
            list = parse_vb(units(text));
        }
        if (allowed == 0) {
            EXPECT_EQ(list, nullptr);
        } else if (list != nullptr) {
            EXPECT_EQ(list[0], 1000) << "allowed " << allowed;
        }
        EXPECT_EQ(vb_lines(text).size(), 1000U) << "allowed " << allowed;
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

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviour_cases.hpp"
#include "scan_results.hpp"
#include "derived/state_shapes.hpp"
#include "scanners/visual_basic.hpp"

namespace {

TEST(VisualBasic, ReportsProcedureLines)
{
    // EXPECT_EQ does not stop the loop, so one run reports each failing case, and the trace names
    // which one it was.
    for (const scan_case& c : behaviour::visual_basic_procedures) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vb_lines(std::u16string(c.text)), c.lines);
    }
}

TEST(VisualBasic, LineNumbersPastSixteenBits)
{
    std::u16string text(70000, u'\n');
    text += u"Sub Far()\n";
    EXPECT_EQ(vb_lines(text), std::vector<int32_t>{70001});
}

TEST(VisualBasic, LeavesTheCallersTextUnchanged)
{
    // The keywords are in capitals, so a scan that lowered their case in this buffer would leave
    // it different from the copy taken before the call.
    const std::u16string text = u"SUB Main()\nEND SUB\n";
    const std::u16string before = text;
    vb_lines(text);
    EXPECT_EQ(text, before);
}

// Strings and comments are followed from masks only in tables of the shapes
// the walk over groups knows (see state_shapes.hpp); any other table is
// walked stop by stop, so a row that breaks a shape must be seen.
namespace shapes {

using corvale::visual_basic::transition_row;

// These three stand in for the question whether a keyword can begin with a unit. This one denies
// it for every unit, so the rows alone decide the result.
constexpr bool no_keyword(corvale::unit) { return false; }
constexpr bool keyword_at_quote(corvale::unit u) { return u == u'"'; }
constexpr bool keyword_at_apostrophe(corvale::unit u) { return u == u'\''; }

// In these tables a row gives the state it applies in, the units it matches, their count, whether
// they must stand as a whole word, and the next state. State 1 is code, 2 the comment, 3 the
// string, and the row with a null pointer ends the table. Here a backslash and quotation mark stay
// in state 3, so in "a\"b" the middle mark does not close the string and flipping at each mark
// would go wrong.
constexpr transition_row escaped_string[] = {
    {1, u"'", 1, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\\\"", 2, false, 3}, {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// An underscore before the LF keeps state 2, so an LF alone no longer tells where the comment
// ends.
constexpr transition_row continued_comment[] = {
    {1, u"'", 1, false, 2}, {2, u"_\n", 2, false, 2}, {2, u"\n", 1, false, 1},
    {1, u"\"", 1, false, 3}, {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// State 4 has no row for an apostrophe or a quotation mark, so neither opens anything until the LF
// returns to code.
constexpr transition_row fourth_state[] = {
    {1, u"'", 1, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\"", 1, false, 1}, {1, u"#", 1, false, 4}, {4, u"\n", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// A single slash opens nothing here, so no one unit can mark the start of the comment.
constexpr transition_row comment_opened_by_two_units[] = {
    {1, u"//", 2, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// Both apostrophe rows lead to state 2, but the first takes two units and the second one.
constexpr transition_row apostrophe_begins_a_longer_row_first[] = {
    {1, u"'x", 2, false, 2}, {1, u"'", 1, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
constexpr transition_row comment_word_of_a_digit[] = {
    {1, u"'", 1, false, 2}, {1, u"rem2", 4, true, 2}, {2, u"\n", 1, false, 1},
    {1, u"\"", 1, false, 3}, {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// Without the whole-word flag, the start of "remark" would open a comment too.
constexpr transition_row comment_word_not_whole[] = {
    {1, u"'", 1, false, 2}, {1, u"rem", 3, false, 2}, {2, u"\n", 1, false, 1},
    {1, u"\"", 1, false, 3}, {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// The last row leaves the comment for the string, so quotation marks inside a comment count.
constexpr transition_row string_from_a_comment[] = {
    {1, u"'", 1, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\"", 1, false, 1}, {2, u"\"", 1, false, 3}, {0, nullptr, 0, false, 0},
};

}  // namespace shapes

TEST(VisualBasic, MaskedStatesOnlyInTablesOfTheirShape)
{
    // Being constexpr, this also requires that the real table can be analysed at compile time.
    constexpr corvale::masked_states own =
        corvale::find_masked_states(corvale::visual_basic::transitions, shapes::no_keyword);
    EXPECT_TRUE(own.usable);
    EXPECT_EQ(own.toggled, corvale::visual_basic::string);
    EXPECT_EQ(own.toggle, u'"');
    EXPECT_EQ(own.line, corvale::visual_basic::comment);
    EXPECT_EQ(own.line_opener, u'\'');
    EXPECT_EQ(std::u16string(own.line_word.data(), own.line_word_length), u"rem");

    // The line state's opener is taken from masks only where that unit
    // alone opens it wherever it stands in code.
    struct opener_case {
        const char* name;
        corvale::masked_states found;
    };
    // Losing the opener leaves the table usable: line_opener is then 0, while the string and
    // comment states are still found.
    const opener_case no_opener[] = {
        {"a keyword beginning with it",
         corvale::find_masked_states(corvale::visual_basic::transitions, shapes::keyword_at_apostrophe)},
        {"an opener of two units", corvale::find_masked_states(shapes::comment_opened_by_two_units, shapes::no_keyword)},
        {"a longer row first", corvale::find_masked_states(shapes::apostrophe_begins_a_longer_row_first,
                                                            shapes::no_keyword)},
    };
    for (const opener_case& c : no_opener) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.found.usable);
        EXPECT_EQ(c.found.line_opener, 0);
    }
    // Nor a word that is not one of letters alone, matched whole.
    EXPECT_EQ(corvale::find_masked_states(shapes::comment_word_of_a_digit, shapes::no_keyword).line_word_length, 0U);
    EXPECT_EQ(corvale::find_masked_states(shapes::comment_word_not_whole, shapes::no_keyword).line_word_length, 0U);

    struct shape_case {
        const char* name;
        corvale::masked_states found;
    };
    // The last case takes the real table, which is usable with no_keyword, so the predicate alone
    // turns the result.
    const shape_case unusable[] = {
        {"a string with escapes",
         corvale::find_masked_states(shapes::escaped_string, shapes::no_keyword)},
        {"a comment continued on the next line",
         corvale::find_masked_states(shapes::continued_comment, shapes::no_keyword)},
        {"a string opened inside a comment",
         corvale::find_masked_states(shapes::string_from_a_comment, shapes::no_keyword)},
        {"a keyword beginning with the quotation mark",
         corvale::find_masked_states(corvale::visual_basic::transitions, shapes::keyword_at_quote)},
    };
    // A state of neither shape, entered from code, is visited beside them.
    EXPECT_TRUE(corvale::find_masked_states(shapes::fourth_state, shapes::no_keyword).usable);
    for (const shape_case& c : unusable) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.found.usable);
    }
}

}  // namespace

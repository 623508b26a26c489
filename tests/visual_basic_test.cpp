// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_results.hpp"
#include "derived/state_shapes.hpp"
#include "scanners/visual_basic.hpp"

namespace {

// Checks the Visual Basic scan from two sides: the line numbers it reports for short texts, and
// the transition tables whose strings and comments may be followed from masks. A table of cases
// feeds texts to vb_lines and compares the lines it returns, and two smaller tests cover large
// line numbers and the caller's text staying as it was. The last test hands find_masked_states the
// scanner's own table and then small variants of it, and reads from the result which shortcuts
// remain allowed.
struct vb_case {
    const char* name;
    std::u16string text;
    // Expected lines, counted from 1, in text order. There is one entry per reported keyword, so
    // two procedures on one line give that line twice.
    std::vector<int32_t> lines;
};

TEST(VisualBasic, ReportsProcedureLines)
{
    const vb_case cases[] = {
        {"empty text", u"", {}},
        {"one sub", u"Sub Main()\n  x = 1\nEnd Sub\n", {1}},
        {"function and sub", u"Public Function F() As Integer\nEnd Function\nPrivate Sub S()\nEnd Sub\n",
         {1,3}},
        {"property get and set",
         u"Property P As Integer\n  Get\n  End Get\n  Set(v)\n  End Set\nEnd Property\n", {2, 4}},
        {"End If swallows Exit Sub",
         u"Sub A()\n  If x Then\n  End If\n  Exit Sub\nEnd Sub\nSub B()\nEnd Sub\n", {1, 6}},
        {"Exit Sub reported without End If", u"Sub A()\n  Exit Sub\nEnd Sub\n", {1, 2}},
        {"comments and strings",
         u"' Sub in a comment\nREM Sub in a rem comment\ns = \"Sub \"\"quoted\"\" Sub\"\nSub Real()\n",
         {4}},
        {"words containing sub", u"Sub_x = 1\nmy_sub()\nsub2 = 3\nSUB Z()\n", {4}},
        {"rem after code, then operator", u"x = 1 rem comment Sub no\nOperator +(a, b)\nEnd Operator\n",
         {2}},
        {"remark is not rem", u"remark = Sub\n", {1}},
        {"rem at the end of the text", u"x rem", {}},
        {"sub at the first unit", u"sub", {1}},
        {"end at the first unit", u"End\nSub B()\n", {}},
        {"after-closer crosses many lines", u"End Property\n\n\nx = 1\nFunction F()\nSub G()\n", {6}},
        {"two procedures on one line", u"Sub A(): End Sub: Sub B()\n", {1, 1}},
        {"full stop is a boundary", u"x = a.Sub(1)\n", {1}},
        {"declare lines", u"Declare Sub Beep Lib \"k\" ()\nDeclare Function F Lib \"k\" () As Long\n",
         {1, 2}},
        {"Latin-1 letters are word units", u"\u00C9Sub\nSub\u00E9\nSub\n", {3}},
        {"micro sign is a boundary", u"\u00B5Sub\n", {1}},
        {"non-Latin letter is a word unit", u"\u0416Sub\nSub\u4E00\n", {}},
        {"unterminated string runs to the end", u"s = \"a\nSub X()\n", {}},
        {"string does not end at a line end", u"s = \"a\nSub\" : Sub Y()\n", {2}},
        {"doubled quote at the end of a string", u"s = \"\"\"\"\nSub Z()\n", {2}},
        {"comment ends at LF only", u"' a\rSub X()\nSub Y()\n", {2}},
        {"CR is not a line end", u"Sub A()\rEnd Sub\rSub B()\r", {1, 1}},
        {"CR LF line ends", u"Sub A()\r\nEnd Sub\r\nSub B()\r\n", {1, 3}},
        {"keyword in mixed case", u"fUnCtIoN f()\nEnD fUnCtIoN\nGeT\n", {1, 3}},
        {"get and set as whole words only", u"getter = setter\nx.Get\n", {2}},
        {"apostrophe inside a string", u"s = \"it's\"\nSub A()\n", {2}},
    };
    for (const vb_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vb_lines(c.text), c.lines);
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
    // The keywords are in upper case, so a scan that folded case in place would show up as a
    // changed text.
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

// These predicates tell find_masked_states which units may begin a keyword. This one claims none,
// so the outcome depends on the table alone.
constexpr bool no_keyword(corvale::unit) { return false; }
constexpr bool keyword_at_quote(corvale::unit u) { return u == u'"'; }
// Costs the table only its one-unit comment opener, whereas a keyword at the quotation mark makes
// the whole table unusable.
constexpr bool keyword_at_apostrophe(corvale::unit u) { return u == u'\''; }

// A row holds the state it applies in, the units to match, their count, whether they must be a
// whole word, and the next state; a null row ends the table. In these tables 1 is code, 2 a
// comment and 3 a string. Here a backslash before a quotation mark stays in state 3, so not every
// quotation mark toggles the string.
constexpr transition_row escaped_string[] = {
    {1, u"'", 1, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\\\"", 2, false, 3}, {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// An underscore before the line feed stays in state 2, so a line feed alone no longer proves that
// the comment has ended.
constexpr transition_row continued_comment[] = {
    {1, u"'", 1, false, 2}, {2, u"_\n", 2, false, 2}, {2, u"\n", 1, false, 1},
    {1, u"\"", 1, false, 3}, {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// State 4 is entered from code by # and left at a line feed. It does not disturb the string and
// comment states, so the table stays usable.
constexpr transition_row fourth_state[] = {
    {1, u"'", 1, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\"", 1, false, 1}, {1, u"#", 1, false, 4}, {4, u"\n", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// A single slash is still code here, so no one unit can serve as the comment's opener.
constexpr transition_row comment_opened_by_two_units[] = {
    {1, u"//", 2, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// Both rows lead to the comment, but the apostrophe may be the start of a two-unit match, so it
// does not open the comment alone in every place.
constexpr transition_row apostrophe_begins_a_longer_row_first[] = {
    {1, u"'x", 2, false, 2}, {1, u"'", 1, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
constexpr transition_row comment_word_of_a_digit[] = {
    {1, u"'", 1, false, 2}, {1, u"rem2", 4, true, 2}, {2, u"\n", 1, false, 1},
    {1, u"\"", 1, false, 3}, {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// Without the whole-word flag, rem would also match at the start of remark.
constexpr transition_row comment_word_not_whole[] = {
    {1, u"'", 1, false, 2}, {1, u"rem", 3, false, 2}, {2, u"\n", 1, false, 1},
    {1, u"\"", 1, false, 3}, {3, u"\"", 1, false, 1}, {0, nullptr, 0, false, 0},
};
// The last row lets a quotation mark inside a comment open a string, so quotation marks in
// comments can no longer be ignored.
constexpr transition_row string_from_a_comment[] = {
    {1, u"'", 1, false, 2}, {2, u"\n", 1, false, 1}, {1, u"\"", 1, false, 3},
    {3, u"\"", 1, false, 1}, {2, u"\"", 1, false, 3}, {0, nullptr, 0, false, 0},
};

}  // namespace shapes

TEST(VisualBasic, MaskedStatesOnlyInTablesOfTheirShape)
{
    // Being constexpr, this makes the compiler evaluate the search over the real table.
    constexpr corvale::masked_states own =
        corvale::find_masked_states(corvale::visual_basic::transitions, shapes::no_keyword);
    EXPECT_TRUE(own.usable);
    EXPECT_EQ(own.toggled, corvale::visual_basic::string);
    EXPECT_EQ(own.toggle, u'"');
    EXPECT_EQ(own.line, corvale::visual_basic::comment);
    EXPECT_EQ(own.line_opener, u'\'');
    // The word's length is kept beside its units, so the string is built from both rather than up
    // to a terminator.
    EXPECT_EQ(std::u16string(own.line_word.data(), own.line_word_length), u"rem");

    // The line state's opener is taken from masks only where that unit
    // alone opens it wherever it stands in code.
    struct opener_case {
        const char* name;
        corvale::masked_states found;
    };
    // Losing the opener is a partial loss: the table must stay usable, with 0 standing for no
    // opener.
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
    // A length of 0 means that no comment word is taken from masks.
    EXPECT_EQ(corvale::find_masked_states(shapes::comment_word_not_whole, shapes::no_keyword).line_word_length, 0U);

    struct shape_case {
        const char* name;
        corvale::masked_states found;
    };
    // The last entry uses the scanner's own table, which passed above, so only the keyword
    // predicate can make it fail.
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

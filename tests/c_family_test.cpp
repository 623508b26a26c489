// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "behaviour_cases.hpp"
#include "scan_results.hpp"
#include "scanners/c_family.hpp"
#include "scanners/c_family_procedure_finder.hpp"
#include "derived/state_shapes.hpp"

namespace {

// Runs a table of cases through c_lines and compares the full list of reported lines, so a
// missing, an extra or a misplaced line fails alike. A mismatch doesn't stop the loop, and an
// empty table passes without checking anything.
void expect_lines(const std::vector<scan_case>& cases)
{
    for (const scan_case& c : cases) {
        // Puts the case's name into a failure message, which would otherwise point at the same
        // comparison for each case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c_lines(std::u16string(c.text)), c.lines);
    }
}

TEST(CFamily, ReportsBodiesThatFollowAParameterList)
{
    expect_lines(behaviour::c_family_bodies);
}

// Comments, literals and directives: their braces and parentheses do not
// count, nor do they come between a `)` and its `{`.
TEST(CFamily, SkipsCommentsLiteralsAndDirectives)
{
    expect_lines(behaviour::c_family_skipped_text);
}

// An apostrophe right after a letter or digit opens no character literal.
TEST(CFamily, QuoteRule)
{
    expect_lines(behaviour::c_family_quote_rule);
}

TEST(CFamily, ArmsOnlyWhileNoReportedBodyIsOpen)
{
    expect_lines(behaviour::c_family_arming);
}

TEST(CFamily, ReportsTheLineOfTheLastOpenParenthesis)
{
    expect_lines(behaviour::c_family_last_parenthesis);
}

// A 16-bit line count would wrap at 65536.
TEST(CFamily, LineNumbersPastSixteenBits)
{
    const std::u16string lines_65535(65535, u'\n');
    const std::u16string lines_69999(69999, u'\n');
    // The third case expects 65537 because its list starts on 65536 but the last `(` stands one
    // line further down. In the fourth, 65534 line feeds put the directive on 65535, its
    // continuation on 65536 and the function on 65537.
    expect_lines({
        {"body on line 65536", lines_65535 + u"void f() {\n}\n", {65536}},
        {"body on line 70000", lines_69999 + u"void f() {\n}\n", {70000}},
        {"parameter list over lines past 65535", lines_65535 + u"void f(int a,\n  int (*g)(int))\n{\n}\n",
         {65537}},
        {"continued directive crossing 65536",
         std::u16string(65534, u'\n') + u"#define A \\\n  B\nvoid f() {\n}\n", {65537}},
    });
}

// Tables of other shapes, in the layout of the C-family rows.
namespace shapes {

using corvale::c_family::transition_row;

// Each row holds a state, a token, the token's length and, last, the state that follows; the row
// with a null token ends the table. Here `\\"` stays inside the literal, since the second
// backslash pairs with the quote, whereas counting backslashes would close it.
constexpr transition_row no_doubled_escape[] = {
    {1, u"\"", 1, 0, 5}, {5, u"\\\"", 2, 0, 5}, {5, u"\"", 1, 0, 1}, {0, nullptr, 0, 0, 0},
};
// The opening token takes a backslash with it, so in `"\"` the second quote closes the literal.
// Judging that quote by the backslash before it would call it escaped.
constexpr transition_row entered_after_an_escape[] = {
    {1, u"\"\\", 2, 0, 5}, {5, u"\\\\", 2, 0, 5}, {5, u"\\\"", 2, 0, 5}, {5, u"\"", 1, 0, 1},
    {0, nullptr, 0, 0, 0},
};
// The extra token is a backslash and the letter n, not a line feed.
constexpr transition_row escaped_other_unit[] = {
    {1, u"\"", 1, 0, 5}, {5, u"\\\\", 2, 0, 5}, {5, u"\\\"", 2, 0, 5}, {5, u"\\n", 2, 0, 5},
    {5, u"\"", 1, 0, 1}, {0, nullptr, 0, 0, 0},
};
constexpr transition_row comment_left_by_cr_lf[] = {
    {1, u"//", 2, 0, 3}, {3, u"\r\n", 2, 0, 1}, {0, nullptr, 0, 0, 0},
};
constexpr transition_row nested_comments[] = {
    {1, u"/*", 2, 0, 4}, {4, u"/*", 2, 0, 4}, {4, u"*/", 2, 0, 1}, {0, nullptr, 0, 0, 0},
};
constexpr transition_row pair_of_letters[] = {
    {1, u"/*", 2, 0, 4}, {4, u"ok", 2, 0, 1}, {0, nullptr, 0, 0, 0},
};
// The order of rows matters: with the single quote tried first, `""` leaves the state at its first
// unit.
constexpr transition_row closing_mark_before_the_doubled_one[] = {
    {1, u"@\"", 2, 0, 6}, {6, u"\"", 1, 0, 1}, {6, u"\"\"", 2, 0, 6}, {0, nullptr, 0, 0, 0},
};
// Without a row for backslash, CR and LF, a line ending that way is not continued.
constexpr transition_row continued_by_lf_alone[] = {
    {1, u"#", 1, 0, 2}, {2, u"\\\n", 2, 1, 2}, {2, u"\n", 1, 0, 1}, {0, nullptr, 0, 0, 0},
};
// In `#\` followed by a line feed, the backslash belongs to the opening token, so the line ends;
// looking back from the line feed would take it as continued.
constexpr transition_row entered_by_the_escape_unit[] = {
    {1, u"#\\", 2, 0, 2}, {2, u"\\\n", 2, 1, 2}, {2, u"\\\r\n", 3, 1, 2}, {2, u"\n", 1, 0, 1},
    {0, nullptr, 0, 0, 0},
};

}  // namespace shapes

TEST(CFamily, StatesFollowedFromMasksOnlyInTablesOfTheirShape)
{
    using corvale::state_shape;
    namespace c = corvale::c_family;
    // The result is indexed by state number, so the template argument must exceed the highest
    // state used: 6 for the small tables below, 7 for the one with state 6.
    constexpr auto own = corvale::find_state_shapes<c::states>(c::transitions);
    EXPECT_EQ(own[c::line_comment].kind, state_shape::line);
    for (const auto& [state, quote] : {std::pair{c::string, u'"'}, std::pair{c::character, u'\''}}) {
        EXPECT_EQ(own[state].kind, state_shape::escaped_literal);
        EXPECT_EQ(own[state].quote, quote);
        EXPECT_EQ(own[state].escape, u'\\');
    }
    EXPECT_EQ(own[c::directive].kind, state_shape::continued_line);
    EXPECT_EQ(own[c::directive].escape, u'\\');
    for (const auto& [state, pair] : {std::pair{c::block_comment, u"*/"}, std::pair{c::raw_string, u")\""}}) {
        EXPECT_EQ(own[state].kind, state_shape::pair_ended);
        EXPECT_EQ(own[state].pair[0], pair[0]);
        EXPECT_EQ(own[state].pair[1], pair[1]);
    }
    EXPECT_EQ(own[c::verbatim_string].kind, state_shape::doubled_literal);
    EXPECT_EQ(own[c::verbatim_string].quote, u'"');
    // One token of two units is the sole way out of this comment, so it counts as ended by a pair,
    // not as a line.
    EXPECT_EQ(corvale::find_state_shapes<6>(shapes::comment_left_by_cr_lf)[3].kind, state_shape::pair_ended);

    struct shape_case {
        const char* name;
        state_shape::kind_t found;
    };
    // Each table departs from a known shape in one respect, and must fall back to `visited` rather
    // than be taken for the shape it resembles.
    const shape_case visited[] = {
        {"no doubled escape unit", corvale::find_state_shapes<6>(shapes::no_doubled_escape)[5].kind},
        {"entered by a token ending in the escape unit",
         corvale::find_state_shapes<6>(shapes::entered_after_an_escape)[5].kind},
        {"another escaped unit", corvale::find_state_shapes<6>(shapes::escaped_other_unit)[5].kind},
        {"a second row leaving a comment", corvale::find_state_shapes<6>(shapes::nested_comments)[4].kind},
        {"a pair of letters, which the text may hold as capitals",
         corvale::find_state_shapes<6>(shapes::pair_of_letters)[4].kind},
        {"a closing mark tried before the doubled one",
         corvale::find_state_shapes<7>(shapes::closing_mark_before_the_doubled_one)[6].kind},
        {"a line continued only by the escape unit and an LF",
         corvale::find_state_shapes<6>(shapes::continued_by_lf_alone)[2].kind},
        {"a line entered by a token ending in the escape unit",
         corvale::find_state_shapes<6>(shapes::entered_by_the_escape_unit)[2].kind},
    };
    for (const shape_case& c : visited) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, state_shape::visited);
    }
}

// The bits of `bits` at the set bits of `lanes`, in order, one lane at a time.
std::uint64_t gather_one_by_one(std::uint64_t bits, std::uint64_t lanes)
{
    std::uint64_t gathered = 0;
    // Moves on only at a selected lane, which packs the results from bit 0 up: bits 0b1010 at
    // lanes 0b1100 give 0b10.
    unsigned next = 0;
    for (unsigned lane = 0; lane < 64; ++lane)
        if ((lanes >> lane & 1U) != 0) gathered |= (bits >> lane & 1U) << next++;
    return gathered;
}

TEST(BracketDepths, LowestDepthFromTheSequenceAsFromTheLanes)
{
    using corvale::c_family::lowest_by_lanes;
    using corvale::c_family::lowest_by_sequence;
    struct depth_case {
        const char* name;
        std::uint64_t ups;
        std::uint64_t downs;
        std::int32_t lowest;
    };
    // Lanes count from the lowest bit, and the starting depth of 0 takes part, so opens alone give
    // 0. In the last case four close-open pairs return to 0 after eight brackets, then eight
    // closes reach -8.
    const depth_case cases[] = {
        {"no brackets", 0, 0, 0},
        {"a pair", 0b01, 0b10, 0},
        {"a close before its open", 0b10, 0b01, -1},
        {"three closes between lanes", 0, 0b1010100, -3},
        {"eight opens, then nine closes", 0xFF, 0x1FF00, -1},
        {"nine closes, then opens", ~std::uint64_t{0} << 9, 0x1FF, -9},
        {"every lane a close", 0, ~std::uint64_t{0}, -64},
        {"every lane an open", ~std::uint64_t{0}, 0, 0},
        {"the lowest past the first eight brackets", 0xAA, 0xFF0055, -8},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowest_by_lanes(c.ups, c.downs), c.lowest);
        EXPECT_EQ(lowest_by_sequence(c.ups, c.downs, gather_one_by_one), c.lowest);
    }
    // The fixed seed repeats the same masks on each run, so a failure can be reproduced.
    std::mt19937_64 random(8);
    for (int i = 0; i < 20000; ++i) {
        // Sparse and dense masks, so that sequences of every length occur.
        const std::uint64_t a = random(), b = random(), c = random();
        // On average the AND sets 16 of 64 bits and the OR 48.
        const std::uint64_t brackets = i % 2 == 0 ? a & b : a | b;
        // Splitting by `c` keeps the two masks disjoint: a lane is an open or a close, not both.
        const std::uint64_t ups = brackets & c;
        const std::uint64_t downs = brackets & ~c;
        // This shows only that the two methods agree; the fixed cases above pin the values
        // themselves. It stops at the first mismatch and prints both masks.
        ASSERT_EQ(lowest_by_sequence(ups, downs, gather_one_by_one), lowest_by_lanes(ups, downs))
            << ups << ' ' << downs;
    }
}

}  // namespace

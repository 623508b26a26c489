// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scan_results.hpp"
#include "scanners/c_family.hpp"
#include "scanners/c_family_procedure_finder.hpp"
#include "derived/state_shapes.hpp"

namespace {

struct c_case {
    const char* name;
    std::u16string text;
    std::vector<int32_t> lines;
};

// Compares the whole list, so an extra, absent or misplaced line fails the case. EXPECT_EQ lets
// the loop run on after a mismatch, and the trace names the row that failed.
void expect_lines(const std::vector<c_case>& cases)
{
    for (const c_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c_lines(c.text), c.lines);
    }
}

TEST(CFamily, ReportsBodiesThatFollowAParameterList)
{
    expect_lines({
        {"empty text", u"", {}},
        {"no brace at all", u"int f(void);\n", {}},
        {"definitions with an if block inside",
         u"int main(void)\n{\n  if (x) {\n  }\n}\nvoid f() {\n}\n", {1, 6}},
        {"brace on a later line, after blanks", u"void f()\r\n\r\n\t \r\n{\r\n}\r\n", {1}},
        {"CR LF line ends", u"#include <a.h>\r\nvoid v()\r\n{\r\n}\r\n", {2}},
        {"two bodies on one line", u"void a() {} void b() {}\n", {1, 1}},
        {"qualifier between ) and {",
         u"void u() const {\n}\nvoid o() override {\n}\nvoid n() noexcept {\n}\nvoid w() /* c */ {\n}\n",
         {7}},
        {"expression-bodied lambda", u"Action a = x => {\n};\n", {}},
        {"K&R parameter declarations", u"int f(a)\nint a;\n{\n}\n", {}},
        {"type and initialiser braces", u"struct S { int a; };\nint v[] = { 1, 2 };\nenum E { A, B };\n", {}},
        {"top-level if", u"if (x) {\n}\n", {1}},
        {"cast then brace initialiser at top level", u"auto p = (Point) { 1, 2 };\n", {1}},
        {"lambda in a call, lambda assigned at top level",
         u"f(a, []() { return 1; });\nauto l = []() {\n};\n", {2}},
        {"unclosed parenthesis hides later bodies", u"f(\nvoid g() {\n}\n", {}},
        {"surplus closing parentheses leave the depth at 0", u"))\nvoid f() {\n}\n", {2}},
        {"surplus closing braces leave the depth at 0", u"}}}\nvoid z() {\n  if (x) {\n  }\n}\nvoid w() {\n}\n",
         {2, 6}},
        {"no ( seen: line 0", u") {\n}\n", {0}},
    });
}

// Comments, literals and directives: their braces and parentheses do not
// count, nor do they come between a `)` and its `{`.
TEST(CFamily, SkipsCommentsLiteralsAndDirectives)
{
    expect_lines({
        {"line comment", u"// void g() {\nvoid k() {\n}\n", {2}},
        {"line comment ends at LF, not CR", u"// a\rvoid g() {\n}\nvoid k() {\n}\n", {3}},
        {"backslash does not continue a line comment", u"// note \\\nvoid k() {\n}\n", {2}},
        {"block comment over lines", u"/* void g() {\n } */ void k() {\n}\n", {2}},
        {"comment start is not its end", u"/*/ void g() {\n}\n/*/ void k() {\n}\n", {3}},
        {"unterminated block comment runs to the end", u"/* void g() {\nvoid k() {\n}\n", {}},
        {"comment between ) and {", u"void f()\n// why\n{\n}\n", {1}},

        {"directive", u"#include <x.h>\nvoid k() {\n}\n", {2}},
        {"directive anywhere in code", u"int a; # void g() {\nvoid k() {\n}\n", {2}},
        {"directive continued by backslash LF",
         u"#define X() { \\\n  }\nvoid m(int a,\n       int b)\n{\n}\n", {3}},
        {"directive continued by backslash CR LF", u"#define M \\\r\n  1\nvoid y() {\n}\n", {3}},
        {"continuation lines are counted",
         u"#define LOOP(a) \\\n  do { \\\n    f(a); \\\n  } while (0)\nvoid k() {\n}\n", {5}},
        {"backslash not before a line end", u"#define A '\\' x\nvoid k() {\n}\n", {2}},
        {"comment and quotes inside a directive are directive text",
         u"#define Q \" ' /* c\nvoid k() {\n}\n", {2}},
        {"code between directives counts",
         u"void f() {\n#if 0\n}\n#endif\n}\nvoid g() {\n}\n", {1, 6}},
        {"directive between ) and {", u"void f()\n#ifdef X\n{\n}\n", {1}},

        {"brace in a string", u"void f() { g(\"}\"); }\nvoid h() {\n}\n", {1, 2}},
        {"escaped quotation mark stays in the string", u"s = \"a\\\"){\";\nvoid k() {\n}\n", {2}},
        {"escaped backslash before the closing quotation mark", u"s = \"a\\\\\"; f() {\n}\n", {1}},
        {"string over lines", u"s = \"a\nb{\";\nvoid k() {\n}\n", {3}},
        {"unterminated string runs to the end", u"s = \"a;\nvoid k() {\n}\n", {}},
        {"string between ) and {", u"void f() \"s\" {\n}\n", {1}},

        {"brace in a character literal", u"c = '{';\nvoid k() {\n}\n", {2}},
        {"escaped apostrophe", u"c = '\\'';\nvoid k() {\n}\n", {2}},
        {"escaped backslash before the closing apostrophe", u"c = '\\\\'; f() {\n}\n", {1}},
        {"character literal over lines", u"c = '\n{';\nvoid k() {\n}\n", {3}},

        {"verbatim string with a doubled quotation mark", u"string s = @\"a\"\"b\";\nvoid r() {\n}\n",
         {2}},
        {"backslash does not escape in a verbatim string", u"p = @\"c:\\\"; f() {\n}\n", {1}},
        {"doubled quotation mark then backslash", u"s = @\"a\"\"\\\"; f() {\n}\n", {1}},
        {"verbatim string over lines", u"s = @\"a\n{\n\"; void k() {\n}\n", {3}},

        {"raw string with a quotation mark inside", u"auto s = R\"(x\"y)\";\nvoid t() {\n}\n", {2}},
        {"raw string in lower case", u"s = r\"(x\"y)\"; f() {\n}\n", {1}},
        {"prefixed raw string", u"s = u8R\"(a\"b)\"; f() {\n}\n", {1}},
        {"raw string over lines, backslash kept", u"s = R\"(a\\\n{\")\"; f() {\n}\n", {2}},
        {"raw string with a delimiter is an ordinary string",
         u"auto s = R\"d(\")d\";\nvoid t() {\n}\n", {}},
    });
}

// An apostrophe right after a letter or digit opens no character literal.
TEST(CFamily, QuoteRule)
{
    // A wrong decision shows up as a lost body. In L'{' the first apostrophe follows a letter and
    // opens nothing, so the second one, after the brace, opens a literal that swallows f. In 'a'
    // the closing apostrophe also follows a letter, but it is read inside the literal, where the
    // rule does not apply. The micro sign 0xB5 is outside the fixed alphanumeric ranges and
    // superscript one 0xB9 is inside, hence their opposite results; the Cyrillic letter is looked
    // up in the platform's bitmap.
    expect_lines({
        {"digit separators", u"int n = 1'000'000;\nvoid q() {\n}\n", {2}},
        {"hexadecimal digit separators", u"int n = 0xFF'FF;\nvoid q() {\n}\n", {2}},
        {"prefixed literal swallows the rest of the text", u"wchar_t c = L'{';\nvoid f() {\n}\n", {}},
        {"after an underscore a literal opens", u"x_'{'; void f() {\n}\n", {1}},
        {"at the first unit a literal opens", u"'{'\nvoid f() {\n}\n", {2}},
        {"closing apostrophe after a letter", u"c = 'a'; void f() {\n}\n", {1}},
        {"after the micro sign a literal opens", u"\u00B5'{'; void f() {\n}\n", {1}},
        {"after superscript one none opens", u"\u00B9'{'; void f() {\n}\n", {}},
        {"after a Cyrillic letter none opens", u"\u0416'{'; void f() {\n}\n", {}},
        {"apostrophe in a string", u"s = \"it's\"; void f() {\n}\n", {1}},
    });
}

TEST(CFamily, ArmsOnlyWhileNoReportedBodyIsOpen)
{
    expect_lines({
        {"methods and a property in a class",
         u"class A {\n  void M()\n  {\n  }\n  int P { get { return 1; } }\n};\n", {2}},
        {"class in a namespace",
         u"namespace N {\nclass C {\n  void f() {\n    if (x) { g(); }\n  }\n  void h()\n  {\n  }\n};\n}\n"
         u"int main() {\n}\n",
         {3, 6, 11}},
        {"disarmed by the body's own closing brace", u"namespace N {\nvoid f() {\n}\nvoid g() {\n}\n}\n",
         {2, 4}},
        {"C# members",
         u"class C {\n  int P { get { return 1; } }\n  int Q => 2;\n  void M() => N();\n  void R() {\n  }\n}\n",
         {5}},
        {"brace right after a body", u"void f() { g() }\n{\n}\n", {1}},
        {"surplus closing brace inside a body", u"void f() {\n}}\nvoid g() {\n}\n", {1, 3}},
        {"nested blocks and lambdas inside a body",
         u"void f() {\n  for (;;) {\n    auto l = [](int) { return 0; };\n  }\n  if (a) {\n  }\n}\n", {1}},
    });
}

TEST(CFamily, ReportsTheLineOfTheLastOpenParenthesis)
{
    expect_lines({
        {"parameters over lines", u"void m(int a,\n       int b)\n{\n}\n", {1}},
        {"function-pointer parameter",
         u"static int run(int argc,\n               void (*done)(int),\n               char **argv)\n{\n}\n",
         {2}},
        {"initialiser list on the signature's line", u"A::A() : x(1),\n  y(2) {\n}\n", {2}},
        {"initialiser list over lines", u"W::W(int a, int b)\n    : first(a),\n      second(b)\n{\n}\n",
         {3}},
        {"brace initialiser ends the list", u"A::A()\n  : v{1}\n{\n}\n", {}},
        {"attribute line before a C# method", u"[Test(\"a\")]\npublic void M()\n{\n}\n", {2}},
        {"condition over lines", u"if (a &&\n    (b))\n{\n}\n", {2}},
    });
}

// A 16-bit line count would wrap at 65536.
TEST(CFamily, LineNumbersPastSixteenBits)
{
    const std::u16string lines_65535(65535, u'\n');
    const std::u16string lines_69999(69999, u'\n');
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

// A row holds the state it applies in, the token, the token's length in units and, last, the state
// that follows; a null token ends the table. Here an escape unit cannot itself be escaped: in
// "a\\" the second backslash pairs with the quotation mark and the string stays open, where a
// doubled escape would have closed it.
constexpr transition_row no_doubled_escape[] = {
    {1, u"\"", 1, 0, 5}, {5, u"\\\"", 2, 0, 5}, {5, u"\"", 1, 0, 1}, {0, nullptr, 0, 0, 0},
};
// The opening token already consumes a backslash. After it, a quotation mark closes the literal by
// these rows, although in the text it stands right behind an escape unit.
constexpr transition_row entered_after_an_escape[] = {
    {1, u"\"\\", 2, 0, 5}, {5, u"\\\\", 2, 0, 5}, {5, u"\\\"", 2, 0, 5}, {5, u"\"", 1, 0, 1},
    {0, nullptr, 0, 0, 0},
};
// The extra token is a backslash and the letter n, not a line feed. One escape row beyond those
// for the backslash and the quotation mark is enough to leave the escaped-literal shape.
constexpr transition_row escaped_other_unit[] = {
    {1, u"\"", 1, 0, 5}, {5, u"\\\\", 2, 0, 5}, {5, u"\\\"", 2, 0, 5}, {5, u"\\n", 2, 0, 5},
    {5, u"\"", 1, 0, 1}, {0, nullptr, 0, 0, 0},
};
// A lone LF does not end this comment, so it must be classed by its two-unit end and not as a
// line.
constexpr transition_row comment_left_by_cr_lf[] = {
    {1, u"//", 2, 0, 3}, {3, u"\r\n", 2, 0, 1}, {0, nullptr, 0, 0, 0},
};
constexpr transition_row nested_comments[] = {
    {1, u"/*", 2, 0, 4}, {4, u"/*", 2, 0, 4}, {4, u"*/", 2, 0, 1}, {0, nullptr, 0, 0, 0},
};
constexpr transition_row pair_of_letters[] = {
    {1, u"/*", 2, 0, 4}, {4, u"ok", 2, 0, 1}, {0, nullptr, 0, 0, 0},
};
// With rows tried in table order, the single mark matches first and the doubled row is not
// reached, so "" closes the string instead of standing for a quotation mark.
constexpr transition_row closing_mark_before_the_doubled_one[] = {
    {1, u"@\"", 2, 0, 6}, {6, u"\"", 1, 0, 1}, {6, u"\"\"", 2, 0, 6}, {0, nullptr, 0, 0, 0},
};
// A backslash before CR LF has no row here, so the LF of that line end leaves the state, unlike in
// the scanner's own directives, which continue over both line ends.
constexpr transition_row continued_by_lf_alone[] = {
    {1, u"#", 1, 0, 2}, {2, u"\\\n", 2, 1, 2}, {2, u"\n", 1, 0, 1}, {0, nullptr, 0, 0, 0},
};
// In "#\" followed by an LF, the entering token has consumed the backslash, so the LF ends the
// line although the two units look like a continuation.
constexpr transition_row entered_by_the_escape_unit[] = {
    {1, u"#\\", 2, 0, 2}, {2, u"\\\n", 2, 1, 2}, {2, u"\\\r\n", 3, 1, 2}, {2, u"\n", 1, 0, 1},
    {0, nullptr, 0, 0, 0},
};

}  // namespace shapes

// A shape lets a state be followed by a shortcut, which is right only if the shortcut agrees with
// the rows for every text. The test therefore checks both sides: the scanner's own states get
// their shapes with the right units, and tables that differ in one detail fall back to visited.
TEST(CFamily, StatesFollowedFromMasksOnlyInTablesOfTheirShape)
{
    using corvale::state_shape;
    namespace c = corvale::c_family;
    // Being constexpr, the shapes have to be derivable at compile time, and the result is indexed
    // by state.
    constexpr auto own = corvale::find_state_shapes<c::states>(c::transitions);
    EXPECT_EQ(own[c::line_comment].kind, state_shape::line);
    // Strings and character literals share one shape and differ in the closing unit alone, so both
    // units are checked for each.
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
    // No escape unit is expected here: a backslash is plain text in a verbatim string, and only a
    // doubled quotation mark keeps it open.
    EXPECT_EQ(own[c::verbatim_string].kind, state_shape::doubled_literal);
    EXPECT_EQ(own[c::verbatim_string].quote, u'"');
    EXPECT_EQ(corvale::find_state_shapes<6>(shapes::comment_left_by_cr_lf)[3].kind, state_shape::pair_ended);

    struct shape_case {
        const char* name;
        state_shape::kind_t found;
    };
    // The template argument has to exceed the highest state in the table, since the result is
    // indexed by state; the table that uses state 6 therefore takes 7.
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
    unsigned next = 0;
    // The target position advances at chosen lanes only, which packs the result from bit 0 up.
    // With bits 0b1000 and lanes 0b1010, lane 1 gives a 0 for bit 0 and lane 3 a 1 for bit 1, so
    // the result is 0b10. Even with all 64 lanes set, the largest shift is 63.
    for (unsigned lane = 0; lane < 64; ++lane)
        if ((lanes >> lane & 1U) != 0) gathered |= (bits >> lane & 1U) << next++;
    return gathered;
}

// From the lowest lane up, an open adds 1 and a close takes 1 away; the result is the lowest
// running depth, with the starting 0 included, so it is never positive. One function is checked
// against the other because both must give the same answer for the same masks.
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
    // The expected values are worked out by hand. In the last row lanes 0 to 7 alternate close and
    // open, dipping to -1 and returning to 0, and the eight closes in lanes 16 to 23 then reach
    // -8, so a result taken from the first eight brackets alone would be wrong.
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
    // The fixed seed makes every run draw the same masks, so a failure can be repeated.
    std::mt19937_64 random(8);
    for (int i = 0; i < 20000; ++i) {
        // Sparse and dense masks, so that sequences of every length occur.
        const std::uint64_t a = random(), b = random(), c = random();
        // On average a & b sets about 16 of the 64 lanes and a | b about 48.
        const std::uint64_t brackets = i % 2 == 0 ? a & b : a | b;
        // Splitting the brackets by c keeps the masks disjoint: no lane is both an open and a
        // close.
        const std::uint64_t ups = brackets & c;
        const std::uint64_t downs = brackets & ~c;
        // ASSERT stops at the first disagreement and prints the two masks, which can then be added
        // to the cases above.
        ASSERT_EQ(lowest_by_sequence(ups, downs, gather_one_by_one), lowest_by_lanes(ups, downs))
            << ups << ' ' << downs;
    }
}

}  // namespace

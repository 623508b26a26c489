// SPDX-License-Identifier: MIT
// Texts of hundreds of MiB, ten million reported lines, line numbers past
// 2^24 and nesting ten million deep, through the public API as a host calls
// it. CTest runs each case in a process of its own (label `scale`), so the
// process's peak resident memory belongs to that case: beyond the texts the
// case builds, it must stay within the result, with room to spare for the
// allocator, however large the input. A scan reads the text in place, so a
// copy of a text would already break the bound.

#include <gtest/gtest.h>

#include <corvale_parsers.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "repeated_text.hpp"

#if defined(__unix__) || defined(__APPLE__)
#  include <sys/resource.h>
#endif

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::size_t unit_bytes = sizeof(char16_t);
// The allocator's own bookkeeping, the test program and its libraries.
constexpr std::size_t slack_bytes = 48 * MiB;

// The process's peak resident memory so far; 0 where it is not measured.
std::size_t peak_resident_bytes()
{
#if defined(__APPLE__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss);  // bytes
#elif defined(__unix__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // KiB
#else
    return 0;
#endif
}

// The parts one after another, in a string allocated once at its final size.
std::u16string joined(std::initializer_list<std::u16string_view> parts)
{
    std::size_t size = 0;
    for (const std::u16string_view part : parts) size += part.size();
    std::u16string text;
    text.reserve(size);
    for (const std::u16string_view part : parts) text.append(part);
    return text;
}

// Enough repetitions of `piece` for a text of at least `bytes`.
std::size_t repetitions_for(std::u16string_view piece, std::size_t bytes)
{
    const std::size_t piece_bytes = piece.size() * unit_bytes;
    return (bytes + piece_bytes - 1) / piece_bytes;
}

const corvale_unit* units(const std::u16string& text)
{
    return reinterpret_cast<const corvale_unit*>(text.c_str());
}

std::size_t length_of(const corvale_unit* text)
{
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// What one scan may hold besides its input: the list, whose storage doubles
// as it grows and may briefly exist twice while moving.
std::size_t scan_bound(std::size_t reported)
{
    return 3 * (reported + 1) * sizeof(int32_t) + slack_bytes;
}

// What one replacement may hold besides its input: the output block, whose
// capacity runs up to half again what was written, and may briefly exist
// twice while it grows.
std::size_t replace_bound(std::size_t output_units)
{
    return 3 * (output_units + 1) * unit_bytes + slack_bytes;
}

class Scale : public testing::Test {
protected:
    void SetUp() override
    {
        baseline_ = peak_resident_bytes();
        started_ = std::chrono::steady_clock::now();
    }

    // The peak may have grown since the case began by at most `bound` bytes.
    void expect_peak_growth_within(std::size_t bound) const
    {
        const std::size_t peak = peak_resident_bytes();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        if (peak == 0) {
            std::printf("[ figures  ] %.2f s; peak memory not measured on this platform\n",
                        seconds);
            return;
        }
        const std::size_t growth = peak > baseline_ ? peak - baseline_ : 0;
        std::printf("[ figures  ] %.2f s, peak resident memory grew by %zu MiB (bound %zu MiB)\n",
                    seconds, growth / MiB, bound / MiB);
        EXPECT_LE(growth, bound);
    }

private:
    std::size_t baseline_ = 0;
    std::chrono::steady_clock::time_point started_;
};

// The lines a scan reported, checked one by one against `line_of(i)` for the
// i-th report (from 0) without building a second list.
template <class LineOf>
void expect_lines(const int32_t* list, std::size_t count, LineOf line_of)
{
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(static_cast<std::size_t>(list[0]), count);
    for (std::size_t i = 0; i < count; ++i) {
        if (list[i + 1] != line_of(i)) {
            ADD_FAILURE() << "report " << i << " is line " << list[i + 1] << ", expected "
                          << line_of(i);
            return;
        }
    }
}

// Each piece is four lines with a procedure on its first and third; CR LF
// line ends, a string with doubled quotation marks, a comment, an accented
// word unit. The `End Sub` closing one piece swallows nothing of the next,
// since its own `Sub` takes the closer's place.
TEST_F(Scale, VisualBasicTextOf256MiB)
{
    constexpr std::u16string_view piece =
        u"Public Sub Proc\u00e9()\r\n  s = \"End Sub \"\"x\"\"\" ' Sub no\r\n"
        u"  Set y = z\r\nEnd Sub\r\n";
    const std::size_t pieces = repetitions_for(piece, 256 * MiB);
    const std::u16string text = repeated(piece, pieces);

    const int32_t* list = parse_vb(units(text));
    expect_lines(list, 2 * pieces, [](std::size_t i) {
        return static_cast<int32_t>(4 * (i / 2) + (i % 2 == 0 ? 1 : 3));
    });
    expect_peak_growth_within(text.size() * unit_bytes + scan_bound(2 * pieces));
}

// Each piece is seven lines: a definition whose parameter list spans two
// lines (reported on the line of its `(`), with a nested block, a string and
// a character literal holding braces, a comment and a continued directive.
TEST_F(Scale, CFamilyTextOf256MiB)
{
    constexpr std::u16string_view piece =
        u"int f\u00e9(int a,\n      char b) {\n  if (a) { g(\"}\"); }\n"
        u"  /* { */ return '{';\n}\n#define X() { \\\n }\n";
    const std::size_t pieces = repetitions_for(piece, 256 * MiB);
    const std::u16string text = repeated(piece, pieces);

    const int32_t* list = parse_c(units(text));
    expect_lines(list, pieces, [](std::size_t i) { return static_cast<int32_t>(7 * i + 1); });
    expect_peak_growth_within(text.size() * unit_bytes + scan_bound(pieces));
}

TEST_F(Scale, ReplaceOnTextOf256MiB)
{
    constexpr std::u16string_view piece = u"a ab a_b \u00e9a a\u00e9 (a) a\n";
    constexpr std::u16string_view expected_piece = u"xyz ab a_b \u00e9a a\u00e9 (xyz) xyz\n";
    const std::size_t pieces = repetitions_for(piece, 256 * MiB);
    const std::u16string text = repeated(piece, pieces);

    corvale_unit* output = replace(units(text), units(u"a"), units(u"xyz"));
    ASSERT_NE(output, nullptr);
    const std::size_t length = length_of(output);
    EXPECT_EQ(length, pieces * expected_piece.size());
    if (length == pieces * expected_piece.size()) {
        const auto* out = reinterpret_cast<const char16_t*>(output);
        for (std::size_t i = 0; i < pieces; ++i) {
            const std::u16string_view got(out + i * expected_piece.size(), expected_piece.size());
            if (got != expected_piece) {
                ADD_FAILURE() << "piece " << i << " differs";
                break;
            }
        }
    }
    free_string(output);
    expect_peak_growth_within(text.size() * unit_bytes + replace_bound(length));
}

constexpr std::size_t ten_million = 10'000'000;

// The list grows from its first block through many moves to ten million
// entries; each line reports once.
TEST_F(Scale, TenMillionProcedureLinesInOneScan)
{
    const std::u16string text = repeated(u"Sub\n", ten_million);
    expect_lines(parse_vb(units(text)), ten_million,
                 [](std::size_t i) { return static_cast<int32_t>(i + 1); });
    expect_peak_growth_within(text.size() * unit_bytes + scan_bound(ten_million));
}

TEST_F(Scale, TenMillionFunctionBodiesInOneScan)
{
    const std::u16string text = repeated(u"f(){}\n", ten_million);
    expect_lines(parse_c(units(text)), ten_million,
                 [](std::size_t i) { return static_cast<int32_t>(i + 1); });
    expect_peak_growth_within(text.size() * unit_bytes + scan_bound(ten_million));
}

// Lines that no 16-bit count and no 24-bit float mantissa can hold. Each
// chosen line holds a procedure for one scanner and a body for the other.
TEST_F(Scale, LineNumbersPast65535And2To24)
{
    const std::vector<int32_t> lines = {1,        65535,    65536,    65537,
                                        16777215, 16777216, 16777217, 16777216 + 70000};
    std::u16string text;
    text.reserve(static_cast<std::size_t>(lines.back()) + 16 * lines.size());
    int32_t line = 1;
    for (const int32_t wanted : lines) {
        text.append(static_cast<std::size_t>(wanted - line), u'\n');
        text += u"Sub f() {}\n";
        line = wanted + 1;
    }

    for (const auto scan : {parse_vb, parse_c}) {
        expect_lines(scan(units(text)), lines.size(),
                     [&](std::size_t i) { return lines[i]; });
    }
    expect_peak_growth_within(text.size() * unit_bytes + scan_bound(lines.size()));
}

struct nesting_case {
    const char* name;
    std::u16string text;
    std::vector<int32_t> c_lines;
};

// Depths kept as counters: ten million open braces or parentheses cost no
// memory beyond the text, and surplus closers stop at depth 0.
TEST_F(Scale, TenMillionNestedBracesAndParentheses)
{
    const std::size_t n = ten_million;
    const std::u16string opening_braces(n, u'{'), closing_braces(n, u'}');
    const std::u16string opening_parens(n, u'('), closing_parens(n, u')');
    const nesting_case cases[] = {
        {"blocks and parentheses nested in a body",
         joined({u"void f()\n", opening_braces, opening_parens, closing_parens, closing_braces,
                 u"\nvoid g() {\n}\n"}),
         {1, 3}},
        {"a parameter list nested ten million deep",
         joined({u"void f", opening_parens, closing_parens, u"\n{\n}\n"}), {1}},
        {"a body never closed hides the rest",
         joined({u"void f() ", opening_braces, u"\nvoid g() {}\n"}), {1}},
        {"surplus closers stop at depth 0",
         joined({closing_braces, closing_parens, u"\nvoid z() {\n}\n"}), {2}},
    };
    std::size_t held_units = 4 * n;  // the four runs, then each text
    for (const nesting_case& c : cases) {
        SCOPED_TRACE(c.name);
        held_units += c.text.size();
        expect_lines(parse_c(units(c.text)), c.c_lines.size(),
                     [&](std::size_t i) { return c.c_lines[i]; });
        expect_lines(parse_vb(units(c.text)), 0, [](std::size_t) { return 0; });
    }
    expect_peak_growth_within(held_units * unit_bytes + scan_bound(2));
}

struct single_unit_case {
    const char* name;
    char16_t unit;
};

// Texts of one unit repeated: every scanner finds nothing, and replacing the
// unit, never a word unit, by two of it doubles the text.
TEST_F(Scale, TextsOfASingleUnit)
{
    constexpr std::size_t n = std::size_t{1} << 25;
    const single_unit_case cases[] = {{"only LF", u'\n'}, {"only {", u'{'}, {"only \"", u'"'}};
    for (const single_unit_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text(n, c.unit);
        expect_lines(parse_vb(units(text)), 0, [](std::size_t) { return 0; });
        expect_lines(parse_c(units(text)), 0, [](std::size_t) { return 0; });

        const std::u16string find(1, c.unit), with(2, c.unit);
        corvale_unit* output = replace(units(text), units(find), units(with));
        ASSERT_NE(output, nullptr);
        const std::u16string_view got(reinterpret_cast<const char16_t*>(output), length_of(output));
        EXPECT_EQ(got.size(), 2 * n);
        EXPECT_EQ(got.find_first_not_of(c.unit), std::u16string_view::npos);
        free_string(output);
    }
    expect_peak_growth_within(n * unit_bytes + replace_bound(2 * n));
}

}  // namespace

// SPDX-License-Identifier: MIT
// The fast walks against the straightforward ones they replace: every
// instruction set this machine runs, on the bundled examples, on generated
// texts made of the fragments where a skip could go wrong, at every position
// relative to the skippers' aligned groups and against unreadable memory on
// either side, and on a folder of real sources when CORVALE_TEST_CORPUS names
// one. Every reported line must agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "frame/result_list.hpp"
#include "frame/scan_frame.hpp"
#include "counting_allocator.hpp"
#include "frame/memory.hpp"
#include "guarded_memory.hpp"
#include "replace/replace.hpp"
#include "repeated_text.hpp"
#include "row_tokens.hpp"
#include "scanners/c_family.hpp"
#include "scanners/visual_basic.hpp"
#include "simd/instruction_set_registry.hpp"
#include "text_file.hpp"

namespace corvale {
namespace {

struct scanner_pair {
    const char* name;
    bool (*reference)(const unit* folded, result_list& results) noexcept;
    bool (*fast)(const unit* text, result_list& results, instruction_set set) noexcept;
};

const scanner_pair scanners[] = {
    {"parse_vb", visual_basic::reference::walk, visual_basic::walk_with},
    {"parse_c", c_family::reference::walk, c_family::walk_with},
};

// Every set of the registry that this build carries and the processor runs
// (the test below holds the registry to what the build carries).
std::span<const instruction_set> sets_to_compare() { return supported_instruction_sets(); }

std::vector<std::int32_t> lines_of(const std::int32_t* answer)
{
    if (answer == nullptr) return {-1};  // never equal to a real answer
    return std::vector<std::int32_t>(answer + 1, answer + 1 + answer[0]);
}

// Words replaced in every compared text: short and long, frequent and rare,
// with and without letters that occur in the fragments, and non-ASCII.
struct replacement_words {
    std::u16string find;
    std::u16string with;
};

const replacement_words replacements[] = {
    {u"a", u"b"}, {u"x", u"yy"}, {u"_", u""}, {u"Sub", u"Function"}, {u"sub", u"S"},
    {u"end", u"end_"}, {u"\\", u"/"}, {u"\"", u"'"}, {u"(", u"()"}, {u"count", u"total"},
    {u"\u00E9", u"e"}, {u"\u0416sub", u"z"}, {u"rem", u"REM"}, {u"1'000", u"1000"}, {u"", u"x"},
    // Longer than a vector block: the search compares a unit far from the first.
    {u"Function", u"Sub"}, {u"#include <a.h>", u"#include <b.h>"},
    {u"#include <a.h>#include <a.h>", u"#pragma once"},
};

std::u16string replaced(unit* output)
{
    if (output == nullptr) return u"(null)";
    std::u16string text(output);
    release(output);
    return text;
}

void expect_same_replacements(const unit* text, const std::string& what)
{
    for (const replacement_words& words : replacements) {
        const std::u16string expected =
            replaced(replacement::reference::replace_whole_words(text, words.find.c_str(), words.with.c_str()));
        for (const instruction_set set : sets_to_compare()) {
            const std::u16string found = replaced(
                replacement::replace_whole_words_with(text, words.find.c_str(), words.with.c_str(), set));
            if (found == expected) continue;
            const auto [at_expected, at_found] =
                std::mismatch(expected.begin(), expected.end(), found.begin(), found.end());
            ADD_FAILURE() << "replace with " << name_of(set) << " on " << what << " (find of "
                          << words.find.size() << " units): " << found.size() << " units instead of "
                          << expected.size() << ", first difference at unit " << (at_expected - expected.begin());
        }
    }
}

// Compares every fast walk and the fast replacement with their references on
// `text` (NUL-terminated, in place wherever the caller put it) and reports
// the first difference.
void expect_same_lines(const unit* text, const std::string& what)
{
    expect_same_replacements(text, what);
    result_list list;
    for (const scanner_pair& scanner : scanners) {
        const std::vector<std::int32_t> expected = lines_of(run_scan_on_folded_copy(list, text, scanner.reference));
        for (const instruction_set set : sets_to_compare()) {
            const std::vector<std::int32_t> found = lines_of(run_scan(
                list, text, [&](const unit* t, result_list& r) { return scanner.fast(t, r, set); }));
            if (found == expected) continue;
            const auto [at_expected, at_found] = std::mismatch(expected.begin(), expected.end(), found.begin(), found.end());
            const auto index = at_expected - expected.begin();
            ADD_FAILURE() << scanner.name << " with " << name_of(set) << " on " << what << ": "
                          << found.size() << " lines instead of " << expected.size() << "; report " << index
                          << " is "
                          << (at_found == found.end() ? std::string("missing") : std::to_string(*at_found))
                          << " instead of "
                          << (at_expected == expected.end() ? std::string("nothing") : std::to_string(*at_expected));
        }
    }
}

std::u16string units_of(std::initializer_list<char16_t> list) { return std::u16string(list); }

// Pieces of text where a skip could stop too late or count a line wrongly:
// every row's token in every case, its prefixes and the units around it
// (generated from the tables, row_tokens.hpp), and beside them the quote
// rules, comment openers and closers, directives and both continuation
// forms, word boundaries of every kind, and units whose low byte looks like
// one of those.
const std::vector<std::u16string>& fragments()
{
    static const std::vector<std::u16string> all = [] {
        std::vector<std::u16string> pieces = {
            // Visual Basic keywords and comment words, in several cases and glued to word units.
            u"Sub ", u"sub", u"SUB", u"sUb(", u"Function ", u"fUnCtIoN", u"function", u"Get", u"gEt ", u"Set ",
            u"SET", u"Operator", u"oPeRaToR", u"End ", u"end", u"END", u"End Sub", u"Exit Sub", u"rem ", u"REM",
            u"Rem", u"remark", u"sub_", u"_sub", u"sub2", u"2sub", u".Sub", u"su", u"fu", u"ge", u"se", u"op", u"en",
            u"re", u"s", u"S", u"e", u"E", u"r", u"R",
            // Quotes and comments of both languages.
            u"'", u"''", u"\"", u"\"\"", u"\"\"\"", u"\\\"", u"\\'", u"\\\\", u"@\"", u"@", u"R\"(", u"r\"(", u"R\"",
            u")\"", u"//", u"/*", u"*/", u"/", u"*", u"/*/", u"#", u"#include <a.h>", u"#define X \\",
            u"\\\n", u"\\\r\n", u"\\", u"\\\r",
            // Brackets and the shapes the C-family walk reports.
            u"(", u")", u"{", u"}", u") {", u"){", u")\n{", u") /* c */ {", u")\r\n\t{", u"void f()", u"if (x) {",
            u"};", u";",
            // Digits, apostrophes and the units before them.
            u"1'000'000", u"L'", u"x_'", u"9'", u"_'", u"a'b'", u"0", u"9", u"_", u"x", u"Z", u"a.",
            // Blanks and line ends.
            u" ", u"\t", u"\n", u"\r", u"\r\n", u"\n\n\n", u"\r\r",
            // Latin-1 and other units, word units or not.
            u"\u00E9", u"\u00C9", u"\u00AA", u"\u00B5", u"\u00B9", u"\u00D7", u"\u00FF", u"\u0416", u"\u4E00",
            u"\u2014", u"\u3000", u"\uFF21", u"\u00E9Sub", u"Sub\u00E9", u"\u0416sub",
            units_of({0xD800}), units_of({0xDC00}), units_of({0xD83D, 0xDE00}), units_of({0xFFFF}),
            units_of({0x007F}), units_of({0x0080}), units_of({0xFF80}), units_of({0xFF7F}), units_of({0x8000}),
            // Units whose low or high byte is a token unit or LF.
            units_of({0x0127}), units_of({0x0122}), units_of({0x010A}), units_of({0x0A0A}), units_of({0x2722}),
            units_of({0xFF0A}), units_of({0x0173}), units_of({0x7323}), units_of({0x2F2A}), units_of({0x0028}),
            units_of({0x287B}), units_of({0x0140}),
            // Units packed to a byte whose low seven bits are an ASCII word unit
            // or a token's first unit.
            units_of({0xFFDF}), units_of({0xFFE1}), units_of({0xFFB0}), units_of({0xFFF3}), units_of({0xFFA7}),
        };
        for (const auto& tokens : {row_tokens::visual_basic_tokens(), row_tokens::c_family_tokens()})
            for (std::u16string& piece : row_tokens::fragments_of(tokens)) pieces.push_back(std::move(piece));
        return pieces;
    }();
    return all;
}

std::u16string generated_text(std::uint32_t variant, std::size_t pieces)
{
    std::mt19937 random(variant);
    const std::vector<std::u16string>& from = fragments();
    std::uniform_int_distribution<std::size_t> pick(0, from.size() - 1);
    std::u16string text;
    for (std::size_t i = 0; i < pieces; ++i) text += from[pick(random)];
    return text;
}

// A text copied to `lane` units past a 128-byte boundary (a group of 64
// units), so that it begins at each position of the skippers' groups in turn;
// the units before it from that boundary on are `before`, the last of them
// `last_before`.
class placed_text {
public:
    placed_text(const std::u16string& text, std::size_t lane, unit before = nul, unit last_before = nul)
        : storage_(text.size() + 128)
    {
        auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
        const std::uintptr_t aligned = (address + 127) & ~std::uintptr_t{127};
        start_ = storage_.data() + (aligned - address) / sizeof(unit) + lane;
        std::fill(start_ - lane, start_, before);
        if (lane > 0) start_[-1] = last_before;
        std::copy(text.begin(), text.end(), start_);
        start_[text.size()] = nul;
    }

    const unit* get() const { return start_; }

private:
    std::vector<unit> storage_;
    unit* start_;
};

TEST(Differential, BundledExamples)
{
    std::cout << "instruction sets compared with the references:";
    for (const instruction_set set : sets_to_compare()) std::cout << ' ' << name_of(set);
    std::cout << '\n';
    std::size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVALE_EXAMPLES_DIR)) {
        if (!entry.is_regular_file()) continue;
        const decoded_text file = read_text_file(entry.path().string());
        ASSERT_TRUE(file.error.empty()) << entry.path() << ": " << file.error;
        expect_same_lines(file.text.c_str(), entry.path().filename().string());
        ++compared;
    }
    EXPECT_GT(compared, 0U);
}

TEST(Differential, GeneratedTextsAtEveryGroupPosition)
{
    for (std::uint32_t variant = 1; variant <= 3000; ++variant) {
        const std::u16string text = generated_text(variant, 1 + variant % 160);
        const placed_text placed(text, variant % 64);
        expect_same_lines(placed.get(), "generated text " + std::to_string(variant));
    }
}

// The units before a text in its first group are not the text's: an LF there
// counts no line, and a word unit right before the text does not keep a
// keyword or a comment word at its first unit from being one, also where the
// walk goes back to that group after taking a token.
TEST(Differential, UnitsBeforeTheTextInItsGroup)
{
    const std::u16string texts[] = {
        u"Rem a\r\nSub A()\r\nEnd Sub\r\nFunction B\r\n", u"Sub A()\r\nEnd Sub\r\n",
        u"Rem\nRem b\n' c\nGet X\n", u"f() {\n}\nint g() {\n}\n",
    };
    for (const std::u16string& text : texts)
        for (const unit before : {lf, u'x'})
            for (std::size_t lane = 1; lane < 64; ++lane) {
                const placed_text placed(text, lane, before, u'x');
                expect_same_lines(placed.get(), "text " + std::to_string(&text - texts) + " at lane " +
                                                    std::to_string(lane));
            }
}

// A run of escape units before a quotation mark, of every length, crossing
// group boundaries at every position: whether the mark ends the literal
// turns on the run's length alone.
TEST(Differential, EscapeRunsAcrossGroups)
{
    for (const char16_t quote : {u'"', u'\''}) {
        for (std::size_t run = 0; run <= 70; ++run) {
            std::u16string text = u"s = ";
            text += quote;
            text += std::u16string(run, u'\\');
            text += quote;
            text += u") {";
            text += quote;
            text += u"\nvoid f() {\n}\n";
            for (std::size_t lane = 0; lane < 64; lane += 3) {
                const placed_text placed(text, lane);
                expect_same_lines(placed.get(), "a run of " + std::to_string(run) + " at lane " + std::to_string(lane));
            }
        }
    }
}

// The tokens that end a comment, a directive or a raw string, each at every
// position of a group, also split across two: whether the state ends there
// decides whether the body after it is reported.
TEST(Differential, StateEndsAcrossGroups)
{
    struct ending {
        const char16_t* opening;
        const char16_t* end;
    };
    const ending endings[] = {
        {u"f() /* * /", u"*/"},   {u"f() /* **", u"*/"},       {u"#define X(a) \\", u"\\\n"},
        {u"#define X \\\r", u"\\\r\n"}, {u"#define X \\\r", u"\\\n"}, {u"#if X", u"\n"},
        {u"s = R\"()", u")\""},
    };
    for (const ending& e : endings) {
        for (std::size_t filler = 0; filler < 64; ++filler) {
            const std::u16string text = std::u16string(u"int g()\n") + e.opening + std::u16string(filler, u'x') +
                                        e.end + u" h() {\n}\nvoid f() {\n}\n";
            const placed_text placed(text, 5);
            expect_same_lines(placed.get(), std::string("ending ") + std::to_string(&e - endings) + " after " +
                                                std::to_string(filler));
        }
    }
}

// Runs of quotation marks in a verbatim string, of every length up to 7,
// ending at every position of a group: the marks are taken two at a time,
// and an odd run ends the string with its last mark. (After the run, a
// backslash escapes nothing in the verbatim string, but would in a string
// that a mark taken wrongly opened.)
TEST(Differential, QuotationMarkRunsAcrossGroups)
{
    for (std::size_t run = 1; run <= 7; ++run) {
        for (std::size_t filler = 0; filler < 64; ++filler) {
            const std::u16string text = u"s = @\"" + std::u16string(filler, u'x') + std::u16string(run, u'"') +
                                        u"\\\"; f() {\n}\nvoid g() {\n}\n";
            const placed_text placed(text, 7);
            expect_same_lines(placed.get(), "a run of " + std::to_string(run) + " after " + std::to_string(filler));
        }
    }
}

// Visual Basic comment lines with quotation marks in them, beside strings
// that end on their own line and strings that go on past an LF, each at
// every position of a group: after a comment's LF the marks are counted
// anew, and after a string's LF they are not.
TEST(Differential, CommentsBesideStringsOverLines)
{
    const std::u16string texts[] = {
        u"' a \"b\n' c\nSub A()\n",
        u"x = \"b ' c\nd\" ' e \"\nSub A()\n' f\nFunction B()\n",
        u"x = \"\" ' \"\n\n\nGet C\r\n' \"\"\" \r\nSet D\r\n",
        u"x = \"a\" & \"\n' \"\nSub A()\nRem \"\nEnd Sub\nSub B()\n",
        u"' one\n' two\n' three\n\"' four\nSub A()\n",
        u"' \"\nA\nSub B()\nSub C()\n",
    };
    for (const std::u16string& text : texts)
        for (std::size_t filler = 0; filler < 64; ++filler) {
            const placed_text placed(std::u16string(filler, u'x') + u"\n" + text, 3);
            expect_same_lines(placed.get(), "text " + std::to_string(&text - texts) + " after " +
                                                std::to_string(filler));
        }
}

TEST(Differential, LongGeneratedTexts)
{
    for (std::uint32_t variant = 1; variant <= 4; ++variant) {
        const std::u16string text = generated_text(variant * 7919, 40000);
        expect_same_lines(text.c_str(), "long generated text " + std::to_string(variant));
    }
}

// Memory that cannot be read lies right before the text's first unit, or
// right after its NUL: a skipper reading beyond the text's own blocks faults.
TEST(Differential, TextsBetweenUnreadablePages)
{
    for (std::uint32_t variant = 1; variant <= 200; ++variant) {
        const std::u16string text = generated_text(variant, 1 + variant % 90);
        const guarded_memory memory((text.size() + 1) * sizeof(unit));
        ASSERT_TRUE(memory.usable());

        unit* at_start = memory.first_page_start<unit>();
        std::copy(text.begin(), text.end(), at_start);
        at_start[text.size()] = nul;
        expect_same_lines(at_start, "text at a page start " + std::to_string(variant));

        unit* at_end = memory.last_page_end<unit>() - (text.size() + 1);
        std::copy(text.begin(), text.end(), at_end);
        at_end[text.size()] = nul;
        expect_same_lines(at_end, "text at a page end " + std::to_string(variant));
    }
}

// A word compared by its first and last units (or the unit a vector block
// after the first): texts that end with the word, or with its first units
// only, right before unreadable memory, at every length up to a few blocks,
// and at every length over a few rounds well past the output's first 4000
// units, where the search copies nothing on the way.
TEST(Differential, SearchedWordsEndingTextsBeforeUnreadablePages)
{
    const std::u16string words[] = {u"ab", u"abcdefghi", u"abcdefghijklmnop", u"abcdefghijklmnopq",
                                    u"abcdefghijklmnopqr", u"abcdefghijklmnopqrstuvwxyz0123"};
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 200; ++length) lengths.push_back(length);
    for (std::size_t length = 4200; length < 4200 + 300; ++length) lengths.push_back(length);
    for (const std::u16string& word : words) {
        for (const std::size_t length : lengths) {
            for (const std::size_t kept : {word.size(), word.size() - 1, std::size_t{1}}) {
                std::u16string text(length, u'a');  // the first unit everywhere: candidates in every lane
                text.replace(length - std::min(length, kept), std::min(length, kept), word.substr(0, kept));
                const guarded_memory memory((text.size() + 1) * sizeof(unit));
                ASSERT_TRUE(memory.usable());
                unit* at_end = memory.last_page_end<unit>() - (text.size() + 1);
                std::copy(text.begin(), text.end(), at_end);
                at_end[text.size()] = nul;

                const std::u16string expected =
                    replaced(replacement::reference::replace_whole_words(at_end, word.c_str(), u"x"));
                for (const instruction_set set : sets_to_compare()) {
                    EXPECT_EQ(replaced(replacement::replace_whole_words_with(at_end, word.c_str(), u"x", set)),
                              expected)
                        << name_of(set) << ", a word of " << word.size() << " units, " << kept
                        << " of them ending a text of " << length;
                }
            }
        }
    }
}

// What one replacement gives: its text and the sizes of the blocks it asked for.
struct replacement_trace {
    std::u16string text;
    std::vector<std::size_t> blocks;
};

template <class Replace>
replacement_trace traced(Replace&& replace_call)
{
    const counting_allocator memory;
    replacement_trace trace{replaced(replace_call()), {}};
    trace.blocks = memory.requested_bytes();
    return trace;
}

// The search's own paths: occurrences passed over inside the vector search
// (beside ASCII and non-ASCII units, up to where the output must grow), the
// Two-Way search taking over from candidates that fail late, words that
// overlap themselves. Every set must give the reference's text and ask for
// the same blocks, wherever the text begins relative to the aligned blocks.
TEST(Differential, ReplacementSearchPathsAgreeWithTheReference)
{
    const std::u16string a300(300, u'a');
    const std::u16string ab100 = repeated(u"ab", 100);
    const struct {
        const char* name;
        std::u16string text;
        std::u16string find;
        std::u16string with;
    } cases[] = {
        {"one unit among word units", repeated(u"e_e (e) \u00E9e e\u00E9 ee e\n", 1500), u"e", u"E"},
        {"one unit, a longer with", repeated(u"e_e (e) \u00E9e e\u00E9 ee e\n", 1500), u"e", u"eeeeeeee"},
        {"one unit, an empty with", repeated(u"ie i_ (i)\u00B9i i\u00AA\n", 1500), u"i", u""},
        // Passed over until the output must grow: it grows at the same occurrences.
        {"one unit inside words, a whole word at the end", repeated(u"xe ", 6000) + u"e", u"e", u"E"},
        {"one unit that is no word unit", repeated(u"a+b a + b ++ +\n", 2000), u"+", u"-"},
        {"an identifier", repeated(u"ab abc xab ab_ (ab) \u00C0ab ab\u00D7\n", 1500), u"ab", u"xyz"},
        {"a longer identifier", repeated(u"index indexes reindex (index) index_ index\n", 800), u"index", u"i"},
        {"a word that overlaps itself", repeated(u"abab ababab ab abab_ +abab\n", 1500), u"abab", u"x"},
        {"late failures, no occurrence", std::u16string(20000, u'a'), a300 + u"b", u"x"},
        {"late failures, then occurrences", repeated(std::u16string(700, u'a') + u" " + a300 + u"b ", 40), a300 + u"b",
         u"x"},
        {"late failures, occurrences inside words", repeated(std::u16string(700, u'a') + a300 + u"b ", 40), a300 + u"b",
         u"x"},
        {"a periodic word", repeated(repeated(u"ab", 150) + u" " + ab100 + u" ", 60), ab100, u"x"},
        {"a periodic word in a long run", std::u16string(5000, u'a') + u" " + a300 + u" ", a300, u"b"},
    };
    for (const auto& c : cases) {
        for (const std::size_t lane : {0, 1, 7, 15, 16, 31, 63}) {
            const placed_text placed(c.text, lane);
            const unit* text = placed.get();
            const replacement_trace expected = traced(
                [&] { return replacement::reference::replace_whole_words(text, c.find.c_str(), c.with.c_str()); });
            for (const instruction_set set : sets_to_compare()) {
                const replacement_trace found = traced([&] {
                    return replacement::replace_whole_words_with(text, c.find.c_str(), c.with.c_str(), set);
                });
                EXPECT_EQ(found.text, expected.text) << c.name << ", " << name_of(set) << ", lane " << lane;
                EXPECT_EQ(found.blocks, expected.blocks) << c.name << ", " << name_of(set) << ", lane " << lane;
            }
        }
    }
}

// A text that ends in an occurrence the search passes over (no whole word)
// needs no room beyond the check made before that occurrence: the
// replacement writes it back and stops at the terminator. The end is placed
// at every distance around the capacity, that of the first block and that of
// a grown one, so that the output is full or nearly full when the text ends.
TEST(Differential, ReplacementEndingInAnOccurrenceInsideAWordGrowsAsTheReference)
{
    const struct {
        std::u16string find;
        std::u16string with;
    } words[] = {{u"a", u"b"}, {u"a", u"bcdefgh"}, {u"index", u"i"}, {u"e", u""}};
    for (const auto& word : words) {
        // Before the last word: nothing, or a whole-word occurrence that makes
        // the output grow to 6000 units first.
        for (const std::u16string& before : {std::u16string(), std::u16string(4500, u' ') + u" " + word.find + u" "}) {
            const std::size_t output_before =
                before.empty() ? 0 : before.size() - word.find.size() + word.with.size();
            const std::size_t capacity = before.empty() ? 4000 : 6000;
            const std::size_t longest = std::max(word.find.size(), word.with.size());
            // Output lengths from below capacity - longest to past the capacity.
            for (std::size_t output = capacity - longest - 3; output <= capacity + 2; ++output) {
                const std::u16string text =
                    before + std::u16string(output - output_before - word.find.size() - 1, u' ') + u"x" + word.find;
                for (const std::size_t lane : {0, 1, 17}) {
                    const placed_text placed(text, lane);
                    const replacement_trace expected = traced([&] {
                        return replacement::reference::replace_whole_words(placed.get(), word.find.c_str(),
                                                                           word.with.c_str());
                    });
                    for (const instruction_set set : sets_to_compare()) {
                        const replacement_trace found = traced([&] {
                            return replacement::replace_whole_words_with(placed.get(), word.find.c_str(),
                                                                         word.with.c_str(), set);
                        });
                        const auto where = ::testing::Message()
                                           << "find " << word.find.size() << " units, with " << word.with.size()
                                           << ", an output of " << output << " units, " << name_of(set) << ", lane "
                                           << lane;
                        EXPECT_EQ(found.text, expected.text) << where;
                        EXPECT_EQ(found.blocks, expected.blocks) << where;
                    }
                }
            }
        }
    }
}

// Set CORVALE_TEST_CORPUS to a folder of source files (searched through);
// every file is compared by itself.
TEST(Differential, CorpusFolder)
{
    const char* folder = std::getenv("CORVALE_TEST_CORPUS");
    if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "CORVALE_TEST_CORPUS is not set";

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    std::size_t compared = 0;
    std::size_t units = 0;
    for (const std::filesystem::path& path : files) {
        const decoded_text file = read_text_file(path.string());
        if (!file.error.empty()) continue;  // not text this library reads
        expect_same_lines(file.text.c_str(), path.string());
        ++compared;
        units += file.text.size();
    }
    EXPECT_GT(compared, 0U) << "no text file under " << folder;
    std::cout << "compared " << compared << " files (" << units << " units) under " << folder << '\n';
}

}  // namespace
}  // namespace corvale

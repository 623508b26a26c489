// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "frame/memory.hpp"
#include "text/fold.hpp"
#include "simd/instruction_set_registry.hpp"
#include "simd/x86_processor.hpp"
#include "text/match.hpp"
#include "derived/nibble_tables.hpp"
#include "derived/stop_sets.hpp"
#include "scoped_variable.hpp"
#include "simd/skippers.hpp"
#include "text/word_chars.hpp"

namespace corvale {
namespace {

struct unit_case {
    const char* name;
    unit u;
    bool alnum;
    // Differs from alnum for the underscore alone: that row is false, true, and in the others both
    // answers agree.
    bool word;
};

TEST(WordChars, ClassifiesUnits)
{
    // The ASCII rows sit on both sides of the range edges (0x40 and A, z and 0x7B), where an
    // off-by-one comparison would show. Surrogates are classified one unit at a time, so neither
    // half of a pair counts as a word unit.
    const unit_case cases[] = {
        {"digit zero", u'0', true, true},
        {"digit nine", u'9', true, true},
        {"capital A", u'A', true, true},
        {"small z", u'z', true, true},
        {"underscore", u'_', false, true},
        {"NUL", 0x0000, false, false},
        {"space", u' ', false, false},
        {"apostrophe", u'\'', false, false},
        {"at sign (before A)", 0x40, false, false},
        {"open bracket (after Z)", 0x5B, false, false},
        {"backquote (before a)", 0x60, false, false},
        {"open brace (after z)", 0x7B, false, false},
        {"feminine ordinal 0xAA", 0xAA, false, false},
        {"superscript two 0xB2", 0xB2, true, true},
        {"superscript three 0xB3", 0xB3, true, true},
        {"micro sign 0xB5", 0xB5, false, false},
        {"superscript one 0xB9", 0xB9, true, true},
        {"masculine ordinal 0xBA", 0xBA, false, false},
        {"A grave 0xC0", 0xC0, true, true},
        {"multiplication 0xD7", 0xD7, false, false},
        {"O stroke 0xD8", 0xD8, true, true},
        {"division 0xF7", 0xF7, false, false},
        {"y diaeresis 0xFF", 0xFF, true, true},
        {"A macron 0x0100", 0x0100, true, true},
        {"Cyrillic zhe 0x0416", 0x0416, true, true},
        {"Arabic-Indic one 0x0661", 0x0661, true, true},
        {"CJK one 0x4E00", 0x4E00, true, true},
        {"em dash 0x2014", 0x2014, false, false},
        {"ideographic space 0x3000", 0x3000, false, false},
        {"high surrogate 0xD800", 0xD800, false, false},
        {"low surrogate 0xDFFF", 0xDFFF, false, false},
        {"fullwidth A 0xFF21", 0xFF21, true, true},
        {"0xFFFF", 0xFFFF, false, false},
    };
    for (const unit_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_alnum(c.u), c.alnum);
        EXPECT_EQ(is_word_char(c.u), c.word);
    }
}

TEST(WordChars, Latin1TableHasExactlyTheListedRanges)
{
    // The cases above sample single units; a total over all 256 also notices a unit added to or
    // dropped from a range, unless one of each cancel out.
    int alnum_count = 0;
    for (unsigned u = 0; u < 0x100; ++u) alnum_count += is_alnum(static_cast<unit>(u)) ? 1 : 0;
    // 10 digits, 52 ASCII letters, 0xB2-0xB3, 0xB9, and 0xC0-0xFF less 0xD7 and 0xF7.
    EXPECT_EQ(alnum_count, 10 + 52 + 2 + 1 + 62);
}

TEST(Fold, FoldsOnlyAsciiCapitals)
{
    // The units beside the capitals must stay: setting bit 0x20 over too wide a range would turn @
    // (0x40) into a backquote (0x60) and [ (0x5B) into an open brace (0x7B). The accented capital
    // has a small form too, yet it is left alone.
    const std::u16string text = u"SUB Main \u00C0B [@Z`]";
    unit* folded = fold_copy(text.c_str());
    ASSERT_NE(folded, nullptr);
    EXPECT_EQ(std::u16string(folded), u"sub main \u00C0b [@z`]");
    // The copy belongs to the caller, who gives it back with release.
    release(folded);
}

TEST(Fold, EmptyTextGivesEmptyCopy)
{
    // An empty text still yields a block, holding just the terminator, so a null result is never
    // the answer for empty input.
    unit* folded = fold_copy(u"");
    ASSERT_NE(folded, nullptr);
    EXPECT_EQ(folded[0], nul);
    release(folded);
}

struct match_case {
    const char* name;
    std::u16string text;
    // Index in text at which the token is tried; the units on either side of it decide whole_word.
    std::size_t at;
    std::u16string token;
    bool matches;
    bool whole_word;
};

TEST(Match, TokensAndWholeWords)
{
    const match_case cases[] = {
        {"at the start", u"sub x", 0, u"sub", true, true},
        {"at the end", u"x sub", 2, u"sub", true, true},
        {"whole text", u"sub", 0, u"sub", true, true},
        {"part of a longer word", u"subx", 0, u"sub", true, false},
        {"after a letter", u"xsub", 1, u"sub", true, false},
        {"after an underscore", u"_sub", 1, u"sub", true, false},
        {"before an underscore", u"sub_", 0, u"sub", true, false},
        {"after a full stop", u"a.sub(1)", 2, u"sub", true, true},
        {"after a Latin-1 letter", u"\u00C9sub", 1, u"sub", true, false},
        {"after the micro sign", u"\u00B5sub", 1, u"sub", true, true},
        {"before a surrogate", u"sub\xD83D\xDE00", 0, u"sub", true, true},
        {"runs past the end", u"su", 0, u"sub", false, false},
        {"first unit differs", u"tub", 0, u"sub", false, false},
        {"last unit differs", u"sua", 0, u"sub", false, false},
        {"single unit before a letter", u"'x", 0, u"'", true, false},
    };
    for (const match_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(token_matches(c.text.c_str(), c.at, c.token.c_str(), c.token.size()), c.matches);
        EXPECT_EQ(whole_word_matches(c.text.c_str(), c.at, c.token.c_str(), c.token.size()),
                  c.whole_word);
    }
}

TEST(Match, LeftBoundaryAtFirstUnitReadsNothingBefore)
{
    // The text starts in the middle of a buffer whose previous unit is a letter.
    const std::u16string buffer = u"xsub";
    // A look at the unit before index 0 would find the x and make both answers false; true shows
    // that index 0 is a boundary by itself.
    EXPECT_TRUE(left_boundary(buffer.c_str() + 1, 0));
    EXPECT_TRUE(whole_word_matches(buffer.c_str() + 1, 0, u"sub", 3));
}

// What a set's lookup tables say about the bytes of a text (three, or four
// with the byte three on), the first not after a word unit, as the vector
// classification computes it.
bool tables_stop(const nibble_tables& t, const char* bytes)
{
    // The tests of bytes[1] and bytes[2] come first so that bytes[3] is read only when the string
    // reaches that far; at worst it is the terminator. The string needs at least two characters,
    // since bytes[2] is read in every case.
    const bool word_three_on = bytes[1] != 0 && bytes[2] != 0 && is_ascii_word_unit(static_cast<unit>(bytes[3]));
    const auto look = [](const std::array<std::uint8_t, 16>& low, const std::array<std::uint8_t, 16>& high,
                         char byte) {
        // Where char is signed, a byte such as 0xE9 would be negative and its shifted value would
        // index outside the 16 entries.
        const auto b = static_cast<unsigned char>(byte);
        // Each bit stands for a rule and survives only if both halves of the byte allow it. The
        // halves are looked up apart, so a rule for b (0x62) and t (0x74) also lets d (0x64) and r
        // (0x72) through: the tables may stop too often, but do not miss a listed unit.
        return static_cast<unsigned>(low[b & 15U] & high[b >> 4]);
    };
    // One and the same bit must survive all the positions, so a first unit of one rule cannot pair
    // with a second unit of another. any_next and any_third hold the bits of rules that accept any
    // unit there, and word_ends removes rules whose word would run on into a fourth word unit.
    return (look(t.first_low, t.first_high, bytes[0]) &
            (look(t.second_low, t.second_high, bytes[1]) | t.any_next) &
            (look(t.third_low, t.third_high, bytes[2]) | t.any_third) &
            (word_three_on ? ~t.word_ends : 0xFFU)) != 0;
}

// Being constexpr, it lets the tests check the tables' flags with static_assert. Every token is
// added as a whole word, the apostrophe included.
constexpr nibble_tables tables_for_tokens(std::initializer_list<const unit*> tokens)
{
    stop_set set;
    for (const unit* token : tokens) set.add_token(token, true);
    return make_nibble_tables(set);
}

// The lanes after odd runs, counted run by run.
std::uint64_t after_odd_runs_counted(std::uint64_t bits)
{
    // A slow but plain model to hold after_odd_runs against. For 0b1011 the run at lanes 0 and 1
    // is even and marks nothing, while the single lane 3 is odd and marks lane 4, giving 0b10000.
    std::uint64_t after = 0;
    for (unsigned lane = 0; lane < 64;) {
        if ((bits >> lane & 1U) == 0) {
            ++lane;
            continue;
        }
        unsigned end = lane;
        while (end < 64 && (bits >> end & 1U) != 0) ++end;
        // A run that reaches lane 63 has no lane after it, and a shift by 64 would be undefined.
        if ((end - lane) % 2 != 0 && end < 64) after |= std::uint64_t{1} << end;
        lane = end;
    }
    return after;
}

TEST(LaneMasks, AfterOddRuns)
{
    // The long masks test the top end: lanes 0 to 62 make an odd run that marks lane 63, lanes 1
    // to 62 an even one that marks nothing, and lane 63 alone is odd but has nowhere to put its
    // mark.
    const std::uint64_t cases[] = {0,      1,    3,    7,    0b1011, 0b0110110, ~std::uint64_t{0},
                                   ~std::uint64_t{0} >> 1, std::uint64_t{1} << 63, 0x5555555555555555U,
                                   0x7FFFFFFFFFFFFFFEU};
    for (const std::uint64_t bits : cases) EXPECT_EQ(after_odd_runs(bits), after_odd_runs_counted(bits)) << bits;
    EXPECT_EQ(after_odd_runs(0b0111011), std::uint64_t{0b1000000});  // runs of 2 and 3: lane 6
    // The fixed seed gives the same masks on each run, so a failure can be repeated.
    std::mt19937_64 random(64);
    for (int i = 0; i < 20000; ++i) {
        // Sparse, dense and mixed masks, so that runs of every length occur.
        const std::uint64_t a = random(), b = random();
        // On average a & b sets a quarter of the lanes, a | b three quarters and a half of them.
        for (const std::uint64_t bits : {a & b, a | b, a})
            ASSERT_EQ(after_odd_runs(bits), after_odd_runs_counted(bits)) << bits;
    }
}

TEST(InstructionSets, BitGatheringFastOnlyWhereKnownToBe)
{
    // Processor signatures of CPUID leaf 1, with the family they stand for.
    const struct {
        const char* processor;
        unsigned signature;
        unsigned family;
    } signatures[] = {
        {"Intel Haswell", 0x000306C3, 0x6},
        {"AMD Zen 2", 0x00830F10, 0x17},
        {"AMD Zen 3", 0x00A20F10, 0x19},
        {"AMD Zen 4", 0x00A10F11, 0x19},
        {"AMD Zen 5", 0x00B40F40, 0x1A},
        {"AMD Excavator", 0x00660F01, 0x15},
    };
    // The base family is in bits 8 to 11, and when it is 0xF the extended family in bits 20 to 27
    // is added: 0x00830F10 gives 0xF + 0x8 = 0x17, while 0x000306C3 stays at 0x6.
    for (const auto& s : signatures) EXPECT_EQ(processor_family(s.signature), s.family) << s.processor;

    // Vendor and family are passed in, so these rows answer alike on whatever processor runs the
    // test. The last row cuts the vendor name short by one letter: its family would be fast, but a
    // partial name must not match.
    const struct {
        const char* vendor;
        unsigned family;
        bool fast;
    } cases[] = {
        {"GenuineIntel", 0x6, true},   {"AuthenticAMD", 0x15, false}, {"AuthenticAMD", 0x17, false},
        {"AuthenticAMD", 0x19, true},  {"AuthenticAMD", 0x1A, true},  {"HygonGenuine", 0x18, false},
        {"CentaurHauls", 0x7, false},  {"AuthenticAM", 0x19, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fast_bit_gathering(c.vendor, c.family), c.fast) << c.vendor << " " << c.family;

    // This depends on the machine: where the larger set is missing nothing is checked, and where
    // it is present the smaller one must be reported as well.
    if (supports(instruction_set::avx2_bmi2)) {
        EXPECT_TRUE(supports(instruction_set::avx2));
    }
}

TEST(InstructionSets, NamesInAnyCaseAndSpelling)
{
    const struct {
        const char* name;
        const char* spelling;
        std::optional<instruction_set> named;
    } cases[] = {
        {"as printed", "AVX2+BMI2", instruction_set::avx2_bmi2},
        {"identifier", "avx2_bmi2", instruction_set::avx2_bmi2},
        {"small letters with plus", "avx2+bmi2", instruction_set::avx2_bmi2},
        {"run together", "Avx2Bmi2", instruction_set::avx2_bmi2},
        {"no hyphen", "avx512", instruction_set::avx512},
        {"hyphen", "AVX-512", instruction_set::avx512},
        {"capitals", "PORTABLE", instruction_set::portable},
        {"sse2", "sse2", instruction_set::sse2},
        {"avx2 alone", "avx2", instruction_set::avx2},
        {"WebAssembly by name", "webassembly simd", instruction_set::simd128},
        {"WebAssembly by identifier", "SIMD128", instruction_set::simd128},
        {"unknown", "bogus", std::nullopt},
        {"a prefix of a name", "avx", std::nullopt},
        {"a name with more after it", "sse2x", std::nullopt},
        {"separators only", "_+-", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(instruction_set_named(c.spelling), c.named) << c.name;
}

TEST(InstructionSets, UnknownNameInTheVariableAllowsOnlyThePortableWalk)
{
    const scoped_variable variable("CORVALE_INSTRUCTION_SET");
    const struct {
        const char* name;
        const char* value;  // null: unset
        bool known;
        std::optional<instruction_set> widest_allowed;
    } cases[] = {
        {"unset", nullptr, true, std::nullopt},
        {"empty", "", true, std::nullopt},
        {"a documented name", "SSE2", true, instruction_set::sse2},
        {"an obvious spelling", "avx2_bmi2", true, instruction_set::avx2_bmi2},
        {"unknown", "bogus", false, instruction_set::portable},
        {"misspelt", "avx-2-bmi", false, instruction_set::portable},
    };
    for (const auto& c : cases) {
        variable.set(c.value);
        const environment_cap cap = instruction_set_cap_from_environment();
        EXPECT_EQ(cap.known, c.known) << c.name;
        EXPECT_EQ(cap.widest_allowed, c.widest_allowed) << c.name;
        if (c.value == nullptr || *c.value == '\0')
            EXPECT_EQ(cap.value, nullptr) << c.name;
        else
            EXPECT_STREQ(cap.value, c.value) << c.name;
    }
}

// The sets each processor's build carries, by the compiler's own macros: a
// set whose file is compiled in but that the registry leaves out (or lists
// under another guard) fails here, and every test, fuzzer and benchmark that
// runs the registry's sets would miss it.
TEST(InstructionSets, BuildCarriesEverySetOfItsProcessor)
{
#if defined(__x86_64__) || defined(_M_X64)
    const std::vector<std::string> expected = {"portable", "SSE2", "AVX2", "AVX2+BMI2", "AVX-512"};
#elif defined(__i386__) || defined(_M_IX86)
    const std::vector<std::string> expected = {"portable", "SSE2", "AVX2"};
#elif defined(__aarch64__) || defined(_M_ARM64)
    const std::vector<std::string> expected = {"portable", "NEON"};
#elif defined(__wasm_simd128__)
    const std::vector<std::string> expected = {"portable", "WebAssembly SIMD"};
#else
    const std::vector<std::string> expected = {"portable"};
#endif
    std::vector<std::string> built;
    for (const instruction_set set : built_instruction_sets()) built.emplace_back(name_of(set));
    EXPECT_EQ(built, expected);

    // Each set the processor runs dispatches to its own entry, not to the
    // portable one, and its name leads back to it.
    for (const instruction_set set : supported_instruction_sets()) {
        const std::string_view dispatched = with_instruction_set(set, []<class Set>() { return Set::name; });
        EXPECT_EQ(dispatched, name_of(set));
        EXPECT_EQ(instruction_set_named(name_of(set)), set) << name_of(set);
    }
}

// With the variable unset the widest set the processor runs is chosen: on
// 64-bit ARM, NEON (every AArch64 processor has it).
TEST(InstructionSets, DispatchPicksTheWidestSupportedSet)
{
    if (instruction_set_cap_from_environment().widest_allowed)
        GTEST_SKIP() << "CORVALE_INSTRUCTION_SET caps the set in this process";
    ASSERT_FALSE(supported_instruction_sets().empty());
    EXPECT_EQ(widest_instruction_set(), supported_instruction_sets().back());
#if defined(__aarch64__) || defined(_M_ARM64)
    EXPECT_STREQ(name_of(widest_instruction_set()), "NEON");
#endif
}

TEST(StopTables, ThirdUnitLookedAtOnlyAfterTwoLetters)
{
    constexpr nibble_tables words = tables_for_tokens({u"sub", u"set", u"end", u"endif", u"'"});
    static_assert(words.usable && words.filters_thirds);
    struct stop_case {
        const char* bytes;
        bool stops;
    };
    // "sut" is no token, but sub and set share a rule with second units u and e and third units b
    // and t, and the rule does not remember which went together. "sel" and "suc" fail because
    // their third unit is in no such list.
    const stop_case cases[] = {
        {"sub", true}, {"SUB", true},  {"Set", true}, {"sut", true},  // the pairs' units are crossed
        {"sel", false}, {"suc", false}, {"enu", false}, {"end", true}, {"'xy", true}, {"s b", false},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(tables_stop(words, c.bytes), c.stops);
    }

    // After a pair that is not two letters, or a token of two units, any third unit will do.
    constexpr nibble_tables others = tables_for_tokens({u"r\"(", u"/*", u"su"});
    static_assert(others.usable && !others.filters_thirds);
    EXPECT_TRUE(tables_stop(others, "r\"x"));
    EXPECT_TRUE(tables_stop(others, "su!"));
    // Only the third unit is free; the second still counts, and no token here has x after r.
    EXPECT_FALSE(tables_stop(others, "rx("));
}

struct stop_case {
    const char* bytes;
    bool stops;
};

// Whether either table of a set stops at each case's bytes as the case says.
void expect_tables_stop(const stop_set& set, std::initializer_list<stop_case> cases)
{
    // The second argument picks the table: 0 for the rules in the first eight bits, 1 for those
    // beyond.
    const nibble_tables low = make_nibble_tables(set, 0);
    const nibble_tables high = make_nibble_tables(set, 1);
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The rules are divided between the tables, so a stop from either counts. The second is
        // consulted only if usable, as a set that fits one table needs no other.
        EXPECT_EQ(tables_stop(low, c.bytes) || (high.usable && tables_stop(high, c.bytes)), c.stops);
    }
}

TEST(StopTables, RulesBeyondEightBitsShareThemOrTakeASecondTable)
{
    // Twelve keywords and a comment opener: more groups of rules than one
    // table's 8 bits, merged into its bits where that adds the fewest stops.
    constexpr auto keywords = [] {
        stop_set s;
        for (const unit* token : {u"sub", u"function", u"get", u"set", u"operator", u"end", u"property", u"rem",
                                  u"zq", u"xw", u"jv", u"kk", u"'"})
            s.add_token(token, true);
        return s;
    }();
    static_assert(nibble_table_count(keywords) == 1);
    // "pq" joins the first unit of property to the second of zq, so it would stop if those two
    // rules were merged into one bit. In "sx" and "kx" the first unit is known but x follows none
    // of the tokens' first units.
    expect_tables_stop(keywords, {{"sub ", true}, {"Prop", true}, {"zq!", true}, {"KK ", true}, {"jv(", true},
                                  {"'x ", true}, {"pq ", false}, {"sx ", false}, {"kx ", false}});

    // Nine first units with four next units each: no two bits merge (their
    // next units would not fit one list), so bits 8 on take a second table.
    constexpr auto crowded = [] {
        stop_set s;
        for (const unit* token : {u"ab", u"ac", u"ad", u"ae", u"bf", u"bg", u"bh", u"bi", u"cj", u"ck", u"cl", u"cm",
                                  u"dn", u"do", u"dp", u"dq", u"er", u"es", u"et", u"eu", u"fa", u"fb", u"fc", u"fd",
                                  u"ge", u"gf", u"gg", u"gh", u"hi", u"hj", u"hk", u"hl", u"im", u"in", u"io", u"ip"})
            s.add_token(token, false);
        return s;
    }();
    static_assert(nibble_table_count(crowded) == 2);
    // "bb" must not stop although b may follow a: the rule for b lists f to i only. Checking
    // tokens from a to i covers the rules of both tables.
    expect_tables_stop(crowded, {{"ab ", true}, {"bi ", true}, {"hl ", true}, {"ip ", true}, {"IM ", true},
                                 {"az ", false}, {"bb ", false}, {"iq ", false}});
}

TEST(StopTables, WholeWordsOfThreeUnitsEndBeforeNoWordUnit)
{
    constexpr nibble_tables words = tables_for_tokens({u"sub", u"set", u"end", u"function", u"'"});
    static_assert(words.usable && words.word_ends != 0);
    struct stop_case {
        const char* bytes;
        bool stops;
    };
    // In "subs" the fourth unit is a word unit, so the bit shared by sub and set is cleared and
    // nothing is left. "func" has one there too, but its rule belongs to a longer word and is not
    // in word_ends.
    const stop_case cases[] = {
        {"sub ", true}, {"Sub(", true}, {"end\n", true}, {"set\xE9", true},  // a Latin-1 letter may end a word
        {"subs", false}, {"Set_", false}, {"end1", false}, {"ENDS", false},
        {"func", true}, {"'abc", true},  // longer tokens, and tokens that are not whole words, go on
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(tables_stop(words, c.bytes), c.stops);
    }

    // A rule with a token of another length, or one that is not a whole word, keeps its stops.
    constexpr nibble_tables mixed = tables_for_tokens({u"end", u"endif"});
    static_assert(mixed.usable && mixed.word_ends == 0);
    stop_set not_whole;
    not_whole.add_token(u"sub", false);
    EXPECT_FALSE(not_whole.rules[0].ends_word_at_third);
    EXPECT_TRUE(tables_stop(mixed, "ends"));
}

}  // namespace
}  // namespace corvale

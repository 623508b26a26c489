// SPDX-License-Identifier: MIT
// Whole-word replacement through the exported entry points, the growth of its
// output block as the library's allocator sees it, and the growth rule alone.

#include <gtest/gtest.h>

#include <corvale_parsers.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frame/memory.hpp"
#include "replace/growth.hpp"
#include "repeated_text.hpp"
#include "text/match.hpp"

namespace {

const corvale_unit* wide(const std::u16string& text)
{
    return reinterpret_cast<const corvale_unit*>(text.c_str());
}

// The text replace returns, or nothing when it returned null; the block is released.
std::optional<std::u16string> replaced(const std::u16string& text, const std::u16string& find,
                                       const std::u16string& with)
{
    corvale_unit* result = replace(wide(text), wide(find), wide(with));
    if (result == nullptr) return std::nullopt;
    std::u16string copy(reinterpret_cast<const char16_t*>(result));
    free_string(result);
    return copy;
}

struct replace_case {
    const char* name;
    std::u16string text;
    std::u16string find;
    std::u16string with;
    std::u16string expected;
};

TEST(Replace, ReplacesWholeWordsOnly)
{
    const replace_case cases[] = {
        {"identifier among longer ones", u"int a = a1 + a;", u"a", u"b", u"int b = a1 + b;"},
        {"underscore joins words", u"foo_a a_foo a", u"a", u"zz", u"foo_a a_foo zz"},
        {"underscore on either side", u"_a a_ _a_ a", u"a", u"b", u"_a a_ _a_ b"},
        {"digit neighbours", u"1a a1 a", u"a", u"b", u"1a a1 b"},
        {"whole text", u"name", u"name", u"id", u"id"},
        {"at start and end", u"a+a", u"a", u"b", u"b+b"},
        {"punctuation and line ends", u"(a)\r\n[a]\t{a};a.a", u"a", u"x", u"(x)\r\n[x]\t{x};x.x"},
        {"empty text", u"", u"a", u"b", u""},
        {"no occurrence", u"nothing here", u"zebra", u"b", u"nothing here"},
        {"find longer than the text", u"ab", u"abc", u"x", u"ab"},
        {"find cut off by the end", u"x abc ab", u"abc", u"y", u"x y ab"},
        {"only occurrence becomes empty", u"a", u"a", u"", u""},
        {"empty with removes words", u"a b a ab", u"a", u"", u" b  ab"},
        {"case-sensitive", u"x Foo FOO foo", u"foo", u"bar", u"x Foo FOO bar"},
        {"case-sensitive outside ASCII", u"\u00C9t\u00E9 \u00E9t\u00E9", u"\u00E9t\u00E9", u"s",
         u"\u00C9t\u00E9 s"},
        {"non-overlapping, none whole", u"aaaa", u"aa", u"x", u"aaaa"},
        {"non-overlapping, search resumes after", u"aaa aa", u"aa", u"x", u"aaa x"},
        {"adjacent occurrences see each other", u"aa", u"a", u"b", u"aa"},
        {"adjacent across a separator", u"a,a a;a", u"a", u"b", u"b,b b;b"},
        {"adjacent repeated token", u"abab ab", u"ab", u"x", u"abab x"},
        // The left neighbour is the input's ".a"'s "a", a word unit, even though
        // the output has "+" there.
        {"left neighbour from the input", u".a.a", u".a", u"+", u"+.a"},
        // The boundaries are about the neighbours only, whatever find holds.
        {"find of punctuation", u"a+b a + b", u"+", u"-", u"a+b a - b"},
        {"with contains find", u"a a", u"a", u"aa", u"aa aa"},
        {"with contains find as a word", u"a.a", u"a", u"a a", u"a a.a a"},
        {"with equals find", u"a ab a", u"a", u"a", u"a ab a"},
        {"e acute 0xE9 is a word unit", u"\u00E9a a", u"a", u"b", u"\u00E9a b"},
        {"feminine ordinal 0xAA is not", u"\u00AAa a", u"a", u"b", u"\u00AAb b"},
        {"micro sign 0xB5 is not", u"\u00B5a", u"a", u"b", u"\u00B5b"},
        {"masculine ordinal 0xBA is not", u"a\u00BA", u"a", u"b", u"b\u00BA"},
        {"superscript one 0xB9 is", u"a\u00B9 \u00B9a", u"a", u"b", u"a\u00B9 \u00B9a"},
        {"superscript two 0xB2 is", u"a\u00B2", u"a", u"b", u"a\u00B2"},
        {"multiplication 0xD7 is not", u"a\u00D7a", u"a", u"b", u"b\u00D7b"},
        {"division 0xF7 is not", u"a\u00F7a", u"a", u"b", u"b\u00F7b"},
        {"A grave 0xC0 and y diaeresis 0xFF are", u"\u00C0a a\u00FF", u"a", u"b",
         u"\u00C0a a\u00FF"},
        {"Cyrillic letter is", u"\u0436a a\u0436", u"a", u"b", u"\u0436a a\u0436"},
        {"em dash is not", u"a\u2014a", u"a", u"b", u"b\u2014b"},
        {"surrogates are not", u"\U0001F600a\U0001F600", u"a", u"b", u"\U0001F600b\U0001F600"},
        {"non-ASCII find", u"Gr\u00F6\u00DFe gr\u00F6\u00DFe", u"gr\u00F6\u00DFe", u"size",
         u"Gr\u00F6\u00DFe size"},
        {"longer with shifts the rest", u"x = y + x", u"x", u"value", u"value = y + value"},
    };
    for (const replace_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replaced(c.text, c.find, c.with), c.expected);
    }
}

TEST(Replace, InputsAreLeftAsTheyWere)
{
    const std::u16string text = u"a b a", find = u"a", with = u"c";
    const std::u16string text_before = text, find_before = find, with_before = with;
    EXPECT_EQ(replaced(text, find, with), u"c b c");
    EXPECT_EQ(text, text_before);
    EXPECT_EQ(find, find_before);
    EXPECT_EQ(with, with_before);
}

TEST(Replace, LongTextsAcrossManyGrowths)
{
    // Occurrences on either side of every growth, with a longer and a shorter with.
    const std::u16string text = repeated(u"alpha alphabet _alpha alpha\n", 5000);
    EXPECT_EQ(replaced(text, u"alpha", u"omega_long"),
              repeated(u"omega_long alphabet _alpha omega_long\n", 5000));
    EXPECT_EQ(replaced(text, u"alpha", u"o"), repeated(u"o alphabet _alpha o\n", 5000));
}

// An empty find has no occurrence: the text comes back as it was.
TEST(Replace, EmptyFindGivesACopy)
{
    for (const std::u16string& text : {std::u16string(), std::u16string(u"a b"),
                                       repeated(u"a b ", 3000)}) {
        SCOPED_TRACE(text.size());
        EXPECT_EQ(replaced(text, u"", u"x"), text);
        EXPECT_EQ(replaced(text, u"", u""), text);
    }
}

// Sees every block replace obtains, and can refuse from a given request on.
struct recording_allocator {
    static inline std::vector<std::size_t> block_bytes;  // first allocation, then each growth
    static inline int releases = 0;
    static inline int live_blocks = 0;
    static inline int remaining = -1;  // requests still granted; negative: all

    static bool grant()
    {
        if (remaining < 0) return true;
        return remaining-- > 0;
    }
    static void* allocate(std::size_t bytes)
    {
        if (!grant()) return nullptr;
        void* block = corvale::system_allocator.allocate(bytes);
        if (block != nullptr) {
            block_bytes.push_back(bytes);
            ++live_blocks;
        }
        return block;
    }
    static void* reallocate(void* block, std::size_t bytes)
    {
        if (!grant()) return nullptr;
        void* grown = corvale::system_allocator.reallocate(block, bytes);
        if (grown != nullptr) block_bytes.push_back(bytes);
        return grown;
    }
    static void release(void* block)
    {
        ++releases;
        if (block != nullptr) --live_blocks;
        corvale::system_allocator.release(block);
    }

    static constexpr corvale::allocator hooks{allocate, reallocate, release};
};

class ReplaceMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        recording_allocator::block_bytes.clear();
        recording_allocator::releases = 0;
        recording_allocator::live_blocks = 0;
        recording_allocator::remaining = -1;
        corvale::active_allocator = &recording_allocator::hooks;
    }
    void TearDown() override { corvale::active_allocator = &corvale::system_allocator; }

    // The sizes of the blocks one call obtained, in order, and its output in `result`.
    static std::vector<std::size_t> blocks_for(const std::u16string& text, const std::u16string& find,
                                               const std::u16string& with,
                                               std::optional<std::u16string>* result = nullptr)
    {
        recording_allocator::block_bytes.clear();
        const std::optional<std::u16string> output = replaced(text, find, with);
        if (result != nullptr) *result = output;
        return recording_allocator::block_bytes;
    }
};

struct growth_case {
    const char* name;
    std::u16string text;
    std::u16string find;
    std::u16string with;
    std::vector<std::size_t> blocks;
};

TEST_F(ReplaceMemory, BlocksGrowByHalfFrom4000Units)
{
    const growth_case cases[] = {
        {"empty text still gets the first block", u"", u"a", u"b", {8002}},
        // need = 3998 + 1 stays below 4000.
        {"3998 units fit the first block", repeated(u"x", 3998), u"a", u"b", {8002}},
        // need = 3999 + 1 reaches 4000.
        {"3999 units grow once", repeated(u"x", 3999), u"a", u"b", {8002, 12002}},
        // Room for the longer of find and with is made even after the last segment.
        {"room for with after the last segment", repeated(u"x", 3992), u"a", u"12345678",
         {8002, 12002}},
        {"room for find after the last segment", repeated(u"x", 3992), u"12345678", u"a",
         {8002, 12002}},
        {"3991 units and a with of 8 fit", repeated(u"x", 3991), u"a", u"12345678", {8002}},
        {"3000 times 'a ' growing with", repeated(u"a ", 3000), u"a", u"abcdefgh",
         {8002, 12002, 18002, 27002, 40502, 60752}},
        {"one growth spanning several steps", repeated(u"x", 20250), u"a", u"b",
         {8002, 60752}},
        {"empty find copies in the same blocks", repeated(u"x", 3999), u"", u"b",
         {8002, 12002}},
        // The occurrence at the end is no whole word: the rule writes it back
        // after the check before it (need 3998 + 1) and stops at the terminator.
        {"a text ending in an occurrence inside a word", repeated(u" ", 3997) + u"xa", u"a", u"b", {8002}},
        {"a text ending in a whole-word occurrence", repeated(u" ", 3997) + u" a", u"a", u"b", {8002}},
    };
    for (const growth_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::u16string> output;
        EXPECT_EQ(blocks_for(c.text, c.find, c.with, &output), c.blocks);
        EXPECT_TRUE(output.has_value());
        EXPECT_EQ(recording_allocator::live_blocks, 0);
    }
}

TEST_F(ReplaceMemory, RepeatedWordOutputIsExact)
{
    std::optional<std::u16string> output;
    blocks_for(repeated(u"a ", 3000), u"a", u"abcdefgh", &output);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->size(), 27000U);
    EXPECT_EQ(*output, repeated(u"abcdefgh ", 3000));
}

// Every request refused in turn: replace returns null and keeps no block.
TEST_F(ReplaceMemory, NullAndNothingKeptWhenAnyRequestFails)
{
    const std::u16string text = repeated(u"a ", 3000);
    const std::size_t requests = blocks_for(text, u"a", u"abcdefgh").size();
    ASSERT_EQ(requests, 6U);
    for (std::size_t granted = 0; granted <= requests; ++granted) {
        SCOPED_TRACE(granted);
        recording_allocator::remaining = static_cast<int>(granted);
        recording_allocator::live_blocks = 0;
        const std::optional<std::u16string> output = replaced(text, u"a", u"abcdefgh");
        EXPECT_EQ(output.has_value(), granted == requests);
        if (output) {
            EXPECT_EQ(*output, repeated(u"abcdefgh ", 3000));
        }
        EXPECT_EQ(recording_allocator::live_blocks, 0);
    }
}

TEST_F(ReplaceMemory, FreeStringReleasesThroughTheLibraryAndIgnoresNull)
{
    free_string(nullptr);
    EXPECT_EQ(recording_allocator::releases, 0);

    corvale_unit* result = replace(wide(u"a"), wide(u"a"), wide(u"b"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(recording_allocator::live_blocks, 1);
    free_string(result);
    EXPECT_EQ(recording_allocator::releases, 1);
    EXPECT_EQ(recording_allocator::live_blocks, 0);
}

// The replacement walked unit by unit as its rule reads, with the capacity
// kept in 32 bits (these texts stay far from where it would wrap): the
// library's result and the blocks it obtains must match it on any text.
struct reference_result {
    std::u16string text;
    std::vector<std::size_t> block_bytes;
};

reference_result reference_replace(const std::u16string& text, const std::u16string& find,
                                   const std::u16string& with)
{
    const char16_t* units = text.c_str();
    const std::size_t find_length = find.size();
    const auto occurrence_from = [&](std::size_t from) -> std::optional<std::size_t> {
        if (find_length == 0) return std::nullopt;
        for (std::size_t p = from; units[p] != u'\0'; ++p)
            if (corvale::token_matches(units, p, find.c_str(), find_length)) return p;
        return std::nullopt;
    };

    reference_result result{{}, {8002}};
    std::uint32_t capacity = 4000;
    const auto longest = static_cast<std::uint32_t>(std::max(find_length, with.size()));
    std::size_t cursor = 0;
    std::optional<std::size_t> pending = occurrence_from(0);
    while (units[cursor] != u'\0') {
        std::size_t segment_end = cursor;
        while (units[segment_end] != u'\0' && (!pending || segment_end < *pending)) ++segment_end;
        const auto need = static_cast<std::uint32_t>(result.text.size() + (segment_end - cursor)) + longest;
        std::uint32_t candidate = capacity;
        while (need >= candidate) candidate = candidate * 3 / 2;
        if (candidate > capacity) {
            result.block_bytes.push_back(2 * std::size_t{candidate} + 2);
            capacity = candidate;
        }
        result.text.append(units + cursor, segment_end - cursor);
        cursor = segment_end;
        if (!pending) break;
        const bool whole = corvale::left_boundary(units, cursor) &&
                           corvale::right_boundary(units, cursor, find_length);
        result.text += whole ? with : find;
        cursor += find_length;
        pending = occurrence_from(cursor);
    }
    return result;
}

// Random texts over a few units that are and are not word units, with words
// drawn from the same units so that occurrences are frequent and often adjacent.
TEST_F(ReplaceMemory, AgreesWithTheUnitByUnitWalkOnGeneratedTexts)
{
    const std::u16string alphabet = u"aab_ A1\u00E9\u00AA\u00B9\n\xD83D\xDE00";
    std::mt19937 random(20240611);
    const auto pick = [&](std::size_t length) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        return text;
    };
    const auto length_up_to = [&](std::size_t most) {
        return std::uniform_int_distribution<std::size_t>(0, most)(random);
    };

    for (int round = 0; round < 400; ++round) {
        const std::u16string text = pick(round % 10 == 0 ? length_up_to(30000) : length_up_to(60));
        const std::u16string find = round % 50 == 0 ? u"" : pick(1 + length_up_to(2));
        const std::u16string with = pick(length_up_to(round % 3 == 0 ? 12 : 3));
        SCOPED_TRACE(::testing::Message() << "round " << round);

        const reference_result expected = reference_replace(text, find, with);
        std::optional<std::u16string> output;
        EXPECT_EQ(blocks_for(text, find, with, &output), expected.block_bytes);
        EXPECT_EQ(output, expected.text);
    }
}

using corvale::replacement::grown_capacity;
using corvale::replacement::initial_capacity;
using corvale::replacement::max_capacity;

static_assert(initial_capacity == 4000);
static_assert(grown_capacity(4000, 0, 3998, 1) == 4000U);
static_assert(grown_capacity(4000, 0, 3999, 1) == 6000U);

// The rule as a 32-bit host computes it: multiply by 3, then halve.
std::uint32_t grown_capacity_32(std::uint32_t capacity, std::uint32_t need)
{
    std::uint32_t candidate = capacity;
    while (need >= candidate) candidate = candidate * 3 / 2;
    return candidate;
}

TEST(GrowthRule, RunsThroughTheCapacitiesFrom4000)
{
    const std::size_t expected[] = {4000, 6000, 9000, 13500, 20250, 30375, 45562, 68343, 102514};
    std::size_t capacity = initial_capacity;
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grown_capacity(capacity, 0, capacity - 1, 0), capacity);
        capacity = grown_capacity(capacity, 0, capacity, 0).value_or(0);
        EXPECT_EQ(capacity, expected[i]);
    }
    // The need is written + segment + longest; any split gives the same step.
    EXPECT_EQ(grown_capacity(9000, 4000, 4999, 1), 13500U);
    EXPECT_EQ(grown_capacity(9000, 4000, 4998, 1), 9000U);
    // One call takes as many steps as the need asks for.
    EXPECT_EQ(grown_capacity(4000, 0, 30374, 1), 45562U);
}

// Wherever the 32-bit product does not wrap, the capacities are the same, up
// to the largest block the platform can address: with 32-bit pointers the
// 32-bit rule runs past it, and there is then no capacity.
TEST(GrowthRule, MatchesThe32BitRuleWhereverItDoesNotWrap)
{
    // (Compared as std::size_t: with 64-bit pointers every 32-bit capacity is addressable.)
    const auto addressable = [](std::uint32_t capacity) {
        return std::size_t{capacity} <= max_capacity ? std::optional<std::size_t>(capacity) : std::nullopt;
    };
    std::uint32_t capacity = 4000;
    while (capacity <= UINT32_MAX / 3 && std::size_t{capacity} <= max_capacity) {
        SCOPED_TRACE(capacity);
        for (const std::uint32_t need : {capacity - 1, capacity, capacity + capacity / 3}) {
            EXPECT_EQ(grown_capacity(capacity, need, 0, 0), addressable(grown_capacity_32(capacity, need)));
        }
        // A capacity that grows from 4000 in several steps in one call.
        EXPECT_EQ(grown_capacity(4000, capacity, 0, 0), addressable(grown_capacity_32(4000, capacity)));
        capacity = capacity * 3 / 2;
    }
}

TEST(GrowthRule, NothingWhenTheSizeCannotBeRepresented)
{
    EXPECT_EQ(grown_capacity(4000, SIZE_MAX, 1, 0), std::nullopt);
    EXPECT_EQ(grown_capacity(4000, SIZE_MAX - 10, 5, 6), std::nullopt);
    EXPECT_EQ(grown_capacity(4000, 0, SIZE_MAX, 0), std::nullopt);
    EXPECT_EQ(grown_capacity(4000, 0, max_capacity, 0), std::nullopt);
    // Just below the limit still grows, and never past it.
    const std::optional<std::size_t> largest = grown_capacity(4000, 0, max_capacity / 2, 0);
    ASSERT_TRUE(largest.has_value());
    EXPECT_GT(*largest, max_capacity / 2);
    EXPECT_LE(*largest, max_capacity);
    // On a 64-bit host, where the 32-bit product would wrap, the rule goes on.
    if constexpr (sizeof(std::size_t) > 4) {
        const std::size_t need = std::size_t{3} << 30;
        const std::optional<std::size_t> capacity = grown_capacity(4000, need, 0, 0);
        ASSERT_TRUE(capacity.has_value());
        EXPECT_GT(*capacity, need);
        EXPECT_LE(*capacity, need + need / 2);
    }
}

// Many threads at once, each with its own texts: no call sees another's output.
TEST(Replace, CallsOnManyThreadsAtOnce)
{
    constexpr int thread_count = 8;
    constexpr int rounds = 50;
    std::vector<std::thread> threads;
    std::vector<int> mismatches(thread_count, 0);
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([t, &mismatches] {
            const std::u16string name = u"v" + std::u16string(static_cast<std::size_t>(t + 1), u'x');
            const std::u16string text = repeated(name + u" = " + name + u"_old + " + name + u";\n",
                                                 static_cast<std::size_t>(200 * (t + 1)));
            const std::u16string expected =
                repeated(u"renamed = " + name + u"_old + renamed;\n", static_cast<std::size_t>(200 * (t + 1)));
            for (int round = 0; round < rounds; ++round) {
                corvale_unit* result = replace(wide(text), wide(name), wide(u"renamed"));
                if (result == nullptr || std::u16string(reinterpret_cast<const char16_t*>(result)) != expected)
                    ++mismatches[static_cast<std::size_t>(t)];
                free_string(result);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < thread_count; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << t;
}

}  // namespace

// SPDX-License-Identifier: MIT
// The program's own pieces of reading source files: the vector widening of
// ASCII and the LF counting against their scalar forms, UTF-8 decoding
// around them, the buffers it decodes into, and the name patterns of
// --exclude and of Windows wildcards.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ascii_widen.hpp"
#include "line_ends.hpp"
#include "name_pattern.hpp"
#include "text_file.hpp"

namespace {

// Every length up to a few vectors, at every offset within one, with the
// first non-ASCII byte at every place (or none): both forms copy the same
// units and stop at the same byte, and write nothing past it.
TEST(AsciiWidening, MatchesTheScalarForm)
{
    std::minstd_rand random(7);
    std::string bytes(200, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 0x80);
    for (std::size_t offset = 0; offset < 32; ++offset) {
        for (std::size_t length = 0; offset + length <= 130; ++length) {
            for (std::size_t high = 0; high <= length; ++high) {
                std::string input = bytes.substr(offset, length);
                if (high < length) input[high] = static_cast<char>(0x80 + (high % 0x80));
                std::vector<char16_t> fast(length + 1, u'\xFFFF'), scalar(length + 1, u'\xFFFF');
                const std::size_t fast_count = widen_ascii(input.data(), input.size(), fast.data());
                const std::size_t scalar_count = widen_ascii_scalar(input.data(), input.size(), scalar.data());
                ASSERT_EQ(fast_count, high) << "offset " << offset << ", length " << length;
                ASSERT_EQ(scalar_count, high);
                ASSERT_EQ(fast, scalar) << "offset " << offset << ", length " << length << ", high " << high;
            }
        }
    }
}

// Texts of every length up to a few vectors, at every offset within one,
// with LFs at random places (and runs of them): for every count up to one
// past the LFs there, both forms find the same place.
TEST(LineEnds, MatchTheScalarForm)
{
    std::minstd_rand random(11);
    std::string bytes(256, 'x');
    for (char& c : bytes) c = random() % 5 == 0 ? '\n' : static_cast<char>('a' + random() % 26);
    bytes.replace(100, 40, std::string(40, '\n'));
    for (std::size_t offset = 0; offset < 32; ++offset) {
        for (std::size_t length = 0; offset + length <= bytes.size(); length += 1 + length / 16) {
            const std::string_view text = std::string_view(bytes).substr(offset, length);
            const auto lfs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
            for (std::size_t count = 0; count <= lfs + 1; ++count) {
                ASSERT_EQ(after_line_ends(text, count), after_line_ends_scalar(text, count))
                    << "offset " << offset << ", length " << length << ", count " << count;
            }
        }
    }
    EXPECT_EQ(after_line_ends_scalar("a\nb\nc", 2), 4U);
    EXPECT_EQ(after_line_ends_scalar("a\nb", 2), std::string_view::npos);
}

// Before decoding, a zero byte makes a text binary, even one that no code
// page could decode; only UTF-16 with its mark may hold zero bytes, and is
// binary only where a unit is NUL.
TEST(TextDecoding, ZeroBytesMakeATextBinary)
{
    const std::optional<code_page> western = code_page::named(code_page::default_name);
    ASSERT_TRUE(western);
    const struct {
        const char* name;
        std::string bytes;
        bool binary;
    } cases[] = {
        {"a program's start", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\x81\x8D", 12), true},
        {"UTF-8 with a NUL", std::string("Sub A()\n\0", 9), true},
        {"after a UTF-8 mark", std::string("\xEF\xBB\xBF" "a\0", 5), true},
        {"UTF-16LE", std::string("\xFF\xFE" "a\0b\0", 6), false},
        {"UTF-16LE with a NUL unit", std::string("\xFF\xFE" "a\0\0\0", 6), true},
        {"UTF-16BE", std::string("\xFE\xFF\0a\0b", 6), false},
    };
    for (const auto& c : cases) {
        const decoded_text decoded = decode_text(c.bytes, &*western);
        EXPECT_EQ(decoded.holds_nul, c.binary) << c.name << ": " << decoded.error;
        EXPECT_EQ(decoded.error.empty(), !c.binary) << c.name << ": " << decoded.error;
    }
}

// A buffer moved from is empty and takes a file again, as a fresh one does.
TEST(ReusableBuffer, MovedFromIsEmptyAndTakesNewContents)
{
    unit_text first;
    first.assign(u"Sub A()", 7);
    unit_text second(std::move(first));
    EXPECT_EQ(second.view(), u"Sub A()");
    EXPECT_EQ(first.size(), 0U);
    EXPECT_EQ(first.view(), u"");
    first.assign(u"End", 3);
    EXPECT_EQ(first.view(), u"End");
    EXPECT_EQ(first.c_str()[3], u'\0');

    second = std::move(first);
    EXPECT_EQ(second.view(), u"End");
    EXPECT_TRUE(first.empty());
    first.assign(u"x", 1);
    EXPECT_EQ(first.view(), u"x");
}

TEST(Utf8Decoding, NonAsciiBetweenVectorRuns)
{
    std::string bytes(40, 'a');
    bytes += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    bytes += std::string(37, 'b');
    const decoded_text decoded = decode_text(bytes);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.text.view(), std::u16string(40, u'a') + u"\u00E9\u20AC\U0001F600" + std::u16string(37, u'b'));

    std::string truncated(33, 'x');
    truncated += "\xE2\x82";
    EXPECT_EQ(decode_text(truncated).error, "not valid UTF-8 at byte 33 (truncated)");
    EXPECT_EQ(decode_text(std::string(50, 'x') + "\xC0\x80").error, "not valid UTF-8 at byte 50");
}

TEST(NamePattern, Matches)
{
    const struct {
        const char* name;
        const char* pattern;
        const char* candidate;
        bool matches;
    } cases[] = {
        {"literal", "build", "build", true},
        {"literal prefix only", "build", "builds", false},
        {"star suffix", "*.bas", "Module.bas", true},
        {"star must reach the end", "*.bas", "Module.basx", false},
        {"star matches nothing", "a*b", "ab", true},
        {"two stars backtrack", "*.g.*", "x.y.g.bas", true},
        {"question mark", "?.c", "a.c", true},
        {"question mark needs one", "?.c", ".c", false},
        {"question mark takes a UTF-8 character", "?.c", "\xC3\xA9.c", true},
        {"set", "[abc].c", "b.c", true},
        {"range", "[a-c].c", "d.c", false},
        {"negated set", "[!a].c", "b.c", true},
        {"negated set misses", "[!a].c", "a.c", false},
        {"unclosed bracket is literal", "a[b", "a[b", true},
        {"empty pattern", "", "", true},
        {"star after a byte that is not UTF-8", "x*", "x\x80y.cs", true},
        {"question mark takes a stray byte", "x?y", "x\x80y", true},
        {"a stray byte matches only itself", "x\xC2\x80y", "x\x80y", false},
        {"a set holds a stray byte", "x[\x80]y", "x\x80y", true},
        {"a lead byte without its continuation", "?a", "\xC3" "a", true},
#if defined(_WIN32)
        {"ASCII case ignored", "*.BAS", "m.bas", true},
#else
        {"case kept", "*.BAS", "m.bas", false},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_matches(c.pattern, c.candidate), c.matches) << c.name;
}

}  // namespace

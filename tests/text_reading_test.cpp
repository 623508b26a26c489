// SPDX-License-Identifier: MIT
// The program's own pieces of reading source files: the vector widening of
// ASCII against its scalar form, UTF-8 decoding around it, and the name
// patterns of --exclude and of Windows wildcards.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ascii_widen.hpp"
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

// SPDX-License-Identifier: MIT
#include "name_pattern.hpp"

#include <cstddef>

namespace {

// The byte length of the UTF-8 character at `at`: 1 for ASCII, and for a
// byte that does not begin a whole UTF-8 sequence, which is a character of
// its own (as fnmatch and GNU tools take a name that is not UTF-8).
std::size_t character_length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
    if (at + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    // The UTF-8 form of a surrogate is no character either.
    if (lead == 0xED && static_cast<unsigned char>(text[at + 1]) >= 0xA0) return 1;
    return length;
}

// A stray byte from 0x80 up stands for itself among the low surrogates,
// which no UTF-8 character decodes to, so that it matches only itself.
char32_t code_at(std::string_view text, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) return lead < 0x80 ? lead : 0xDC00 + lead;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return code;
}

char32_t folded(char32_t c)
{
#if defined(_WIN32)
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
#endif
    return c;
}

// Whether `c` is in the set that starts at `pattern[at]` (just after '['); on
// return `at` is just past the closing ']'. A set without one is taken as a
// plain '['.
bool in_set(std::string_view pattern, std::size_t& at, char32_t c, bool& is_set)
{
    // Works on a copy, so `at` stays put when no closing ']' turns up.
    std::size_t i = at;
    const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negated) ++i;
    bool found = false;
    bool first = true;
    // A ']' in first place is a member, not the end: "[]a]" holds ']' and 'a'.
    while (i < pattern.size() && (pattern[i] != ']' || first)) {
        first = false;
        const std::size_t length = character_length(pattern, i);
        const char32_t low = folded(code_at(pattern, i, length));
        i += length;
        char32_t high = low;
        // A '-' just before the closing ']' is an ordinary member, so "[a-]" holds 'a' and '-'.
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            const std::size_t high_length = character_length(pattern, i + 1);
            high = folded(code_at(pattern, i + 1, high_length));
            i += 1 + high_length;
        }
        // No early exit on a hit, since the scan must still reach the closing ']'. A reversed
        // range such as "z-a" holds nothing.
        if (c >= low && c <= high) found = true;
    }
    is_set = i < pattern.size();
    if (!is_set) return c == '[';
    at = i + 1;
    return found != negated;
}

}  // namespace

bool name_matches(std::string_view pattern, std::string_view name)
{
    // Backtracking to the last '*' only: linear for patterns with one star,
    // and never exponential.
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first takes an empty run; `star` marks the pattern after it and `star_name`
            // where the rest is tried.
            star = ++p;
            star_name = n;
            continue;
        }
        const std::size_t length = character_length(name, n);
        if (p < pattern.size()) {
            const char32_t c = folded(code_at(name, n, length));
            std::size_t next = p;
            bool matched = false;
            if (pattern[p] == '?') {
                matched = true, next = p + 1;
            } else if (pattern[p] == '[') {
                bool is_set = false;
                next = p + 1;
                matched = in_set(pattern, next, c, is_set);
                if (!is_set) next = p + 1;
            } else {
                const std::size_t pattern_length = character_length(pattern, p);
                matched = folded(code_at(pattern, p, pattern_length)) == c;
                next = p + pattern_length;
            }
            if (matched) {
                p = next;
                n += length;
                continue;
            }
        }
        if (star == std::string_view::npos) return false;
        // The last star takes one more whole character and the rest starts over: "*ab" on "aab"
        // fails at the second 'a', then matches from offset 1.
        p = star;
        star_name += character_length(name, star_name);
        n = star_name;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

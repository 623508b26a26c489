// SPDX-License-Identifier: MIT
#pragma once

// The tokens of the scanners' rows, and texts around them that exercise
// them, generated from the tables themselves: the differential test builds
// its texts from these and the fuzzers' dictionaries are written from them,
// so that a new row is tested and fuzzed with no other change.

#include <string>
#include <vector>

#include "scanners/c_family.hpp"
#include "scanners/visual_basic.hpp"
#include "text/fold.hpp"
#include "text/unit.hpp"

namespace corvale::row_tokens {

// Each table's tokens (folded, as the rows hold them), sentinel left out.
template <class Row, std::size_t Rows, class TokenOf>
void add_tokens(std::vector<std::u16string>& tokens, const Row (&rows)[Rows], TokenOf token_of)
{
    for (const Row& row : rows)
        if (token_of(row) != nullptr) tokens.emplace_back(token_of(row));
}

inline std::vector<std::u16string> visual_basic_tokens()
{
    std::vector<std::u16string> tokens;
    add_tokens(tokens, visual_basic::keywords, [](const visual_basic::keyword_row& row) { return row.keyword; });
    add_tokens(tokens, visual_basic::transitions, [](const visual_basic::transition_row& row) { return row.token; });
    return tokens;
}

inline std::vector<std::u16string> c_family_tokens()
{
    std::vector<std::u16string> tokens;
    add_tokens(tokens, c_family::transitions, [](const c_family::transition_row& row) { return row.token; });
    for (const unit* bracket = c_family::brackets; *bracket != nul; ++bracket) tokens.emplace_back(1, *bracket);
    return tokens;
}

inline unit capital(unit u) { return is_small_ascii_letter(u) ? static_cast<unit>(u - 0x20) : u; }

// A token as the text may hold it: as folded, in capitals, with its first
// unit a capital, in alternating case; and every proper prefix of it (where
// a match must fail), each once.
inline std::vector<std::u16string> spellings(const std::u16string& token)
{
    std::u16string capitals = token, first_capital = token, alternating = token;
    for (std::size_t k = 0; k < token.size(); ++k) {
        capitals[k] = capital(token[k]);
        if (k % 2 == 1) alternating[k] = capital(token[k]);
    }
    if (!token.empty()) first_capital[0] = capital(token[0]);
    std::vector<std::u16string> all;
    const auto add = [&](const std::u16string& s) {
        for (const std::u16string& seen : all)
            if (seen == s) return;
        all.push_back(s);
    };
    for (const std::u16string& s : {token, capitals, first_capital, alternating}) add(s);
    for (std::size_t length = 1; length < token.size(); ++length) add(token.substr(0, length));
    return all;
}

// Each spelling alone and between the units a walk tells apart around a
// token: word units (ASCII, Latin-1, other), blanks and line ends.
inline std::vector<std::u16string> fragments_of(const std::vector<std::u16string>& tokens)
{
    static const std::u16string before[] = {u"", u"x", u"_", u"1", u" ", u"\n", u"\u00E9", u"\u0416", u"("};
    static const std::u16string after[] = {u"", u"x", u"_", u"2", u" ", u"\n", u"\r\n", u"\u00E9", u"("};
    std::vector<std::u16string> fragments;
    for (const std::u16string& token : tokens) {
        for (const std::u16string& spelling : spellings(token)) {
            fragments.push_back(spelling);
            for (const std::u16string& b : before) fragments.push_back(b + spelling + u" ");
            for (const std::u16string& a : after) fragments.push_back(u" " + spelling + a);
        }
    }
    return fragments;
}

}  // namespace corvale::row_tokens

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/match.hpp"
#include "text/unit.hpp"

namespace corvale {

// Lexical state 1 is the code state in every scanner; a from-state of 0 ends a table.
inline constexpr std::int32_t code_state = 1;

// The first row, in table order, leaving `state` whose token matches at p and
// that `accepts` (a scanner's own condition, such as a whole-word flag);
// null when none applies. Each row is rejected by its first unit before the
// rest of its token is compared.
template <class Row, class Accepts>
const Row* find_transition(const Row* rows, std::int32_t state, const unit* text,
                           std::size_t p, Accepts accepts) noexcept
{
    for (const Row* row = rows; row->from != 0; ++row) {
        if (row->from == state &&
            token_matches(text, p, row->token, static_cast<std::size_t>(row->length)) &&
            accepts(*row))
            return row;
    }
    return nullptr;
}

// True when each row's stated length is the length of its token (rows whose
// token is null, the sentinels, are skipped): a mismatch would read past a
// token or stop short of it.
template <class Row, std::size_t N, class TokenOf>
constexpr bool lengths_agree(const Row (&rows)[N], TokenOf token_of)
{
    for (const Row& row : rows) {
        const unit* token = token_of(row);
        if (token == nullptr) continue;
        std::int32_t length = 0;
        while (token[length] != nul) ++length;
        if (length != row.length) return false;
    }
    return true;
}

}  // namespace corvale

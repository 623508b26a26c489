// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "text/fold.hpp"
#include "text/unit.hpp"
#include "text/word_chars.hpp"

namespace corvale {

// The first unit of a text always has a left boundary: memory before the
// text is never read.
inline bool left_boundary(const unit* text, std::size_t i) noexcept
{
    return i == 0 || !is_word_char(text[i - 1]);
}

// text[i + length] exists whenever the token matched, since a token holds no NUL.
inline bool right_boundary(const unit* text, std::size_t i, std::size_t length) noexcept
{
    return !is_word_char(text[i + length]);
}

// Stops at the first difference, so the terminator ends a match that would run
// past the end of the text and nothing beyond it is read.
inline bool token_matches(const unit* text, std::size_t p, const unit* token,
                          std::size_t length) noexcept
{
    if (text[p] != token[0]) return false;
    for (std::size_t k = 1; k < length; ++k)
        if (text[p + k] != token[k]) return false;
    return true;
}

inline bool whole_word_matches(const unit* text, std::size_t p, const unit* token,
                               std::size_t length) noexcept
{
    return token_matches(text, p, token, length) && left_boundary(text, p) &&
           right_boundary(text, p, length);
}

// The same on a text that is not folded: each unit is folded as it is read,
// which gives the answers the folded copy would give (folding changes no
// unit's class, so the boundaries are the same too).
inline bool token_matches_folding(const unit* text, std::size_t p, const unit* token,
                                 std::size_t length) noexcept
{
    for (std::size_t k = 0; k < length; ++k)
        if (fold(text[p + k]) != token[k]) return false;
    return true;
}

inline bool whole_word_matches_folding(const unit* text, std::size_t p, const unit* token,
                                      std::size_t length) noexcept
{
    return token_matches_folding(text, p, token, length) && left_boundary(text, p) &&
           right_boundary(text, p, length);
}

// The same for a walk that found the token's first unit at p already (it
// looked the token up by that unit): only the units after it are compared.
inline bool rest_matches_folding(const unit* text, std::size_t p, const unit* token, std::size_t length) noexcept
{
    for (std::size_t k = 1; k < length; ++k)
        if (fold(text[p + k]) != token[k]) return false;
    return true;
}

inline bool whole_word_rest_matches_folding(const unit* text, std::size_t p, const unit* token,
                                            std::size_t length) noexcept
{
    return rest_matches_folding(text, p, token, length) && left_boundary(text, p) && right_boundary(text, p, length);
}

}  // namespace corvale

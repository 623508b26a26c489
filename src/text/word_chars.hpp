// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "text/unit.hpp"

namespace corvale {

struct unit_range {
    unit first;
    unit last;
};

// The alphanumeric units below 0x0100. Fixed on every platform and in every
// locale: 0xAA, 0xB5 and 0xBA are out, the superscript digits 0xB2, 0xB3 and
// 0xB9 are in, and 0xD7 and 0xF7 split the accented letters.
inline constexpr unit_range latin1_alnum_ranges[] = {
    {0x30, 0x39}, {0x41, 0x5A}, {0x61, 0x7A}, {0xB2, 0xB3},
    {0xB9, 0xB9}, {0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0xFF},
};

namespace detail {

constexpr std::array<bool, 256> make_latin1_alnum_table()
{
    std::array<bool, 256> table{};
    for (const unit_range range : latin1_alnum_ranges)
        for (unsigned u = range.first; u <= range.last; ++u) table[u] = true;
    return table;
}

inline constexpr std::array<bool, 256> latin1_alnum = make_latin1_alnum_table();

}  // namespace detail

// One bit per unit 0x0000-0xFFFF (bit u % 64 of word u / 64) saying whether the
// platform classifies the unit as a letter or decimal digit. Only the bits from
// 0x0100 up are consulted. Each platform provides its own source for it.
const std::uint64_t* unicode_alnum_bitmap() noexcept;

inline bool is_alnum(unit u) noexcept
{
    if (u < 0x100) return detail::latin1_alnum[u];
    if (u == 0xFFFF) return false;
    return (unicode_alnum_bitmap()[u >> 6] >> (u & 63)) & 1U;
}

inline bool is_word_char(unit u) noexcept { return u == u'_' || is_alnum(u); }

// The ASCII units that surely are word units; any other unit may or may not be.
// The same rule as is_word_char's, so that tables derived from it at compile
// time agree with it.
constexpr bool is_ascii_word_unit(unit u) noexcept
{
    return u < 0x80 && (u == u'_' || detail::latin1_alnum[u]);
}

}  // namespace corvale

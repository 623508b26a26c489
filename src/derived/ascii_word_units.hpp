// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/unit.hpp"
#include "text/word_chars.hpp"

// The ASCII word units in the two forms a vector compare of packed bytes
// uses, both found from is_ascii_word_unit at compile time. Packed bytes (see
// group_classification.hpp) keep an ASCII unit's value and turn any other
// unit into 0x7F or a byte from 0x80 up, which neither form counts: a
// non-ASCII neighbour is left for the unit's own test.

namespace corvale {

// As ranges of consecutive units, for processors that classify bytes by
// comparisons (SSE2 has no byte shuffle): today's rule gives four, digits,
// capitals, `_` and small letters.
struct ascii_word_ranges {
    static constexpr std::size_t max_ranges = 4;

    std::size_t count = 0;
    std::array<unit_range, max_ranges> ranges{};
};

inline constexpr ascii_word_ranges ascii_word_unit_ranges = [] {
    ascii_word_ranges found;
    for (unit u = 0; u < 0x80; ++u) {
        if (!is_ascii_word_unit(u)) continue;
        if (found.count > 0 && found.ranges[found.count - 1].last + 1 == u) {
            found.ranges[found.count - 1].last = u;
            continue;
        }
        // Each range costs a comparison per byte: raise the limit if the rule
        // ever needs more.
        if (found.count == ascii_word_ranges::max_ranges) throw "ascii_word_unit_ranges: more than max_ranges ranges";
        found.ranges[found.count++] = {u, u};
    }
    if (found.count > 0 && found.ranges[found.count - 1].last >= 0x7F)
        throw "ascii_word_unit_ranges: a range reaches the bytes of non-ASCII units";
    return found;
}();

// As two tables looked up by a byte's low and high four bits (a byte
// shuffle), ANDed: a byte is a word unit when the result is not 0. Each high
// nibble from 0 to 7 whose bytes hold word units has the bit of its set of
// low nibbles (high nibbles with the same set share one), and the low table
// has at each low nibble the bits of the sets holding it. Eight high nibbles
// hold the ASCII units, so eight bits always do; from 8 up a byte shuffle
// gives 0.
struct ascii_word_nibbles {
    std::array<std::uint8_t, 16> low{};
    std::array<std::uint8_t, 16> high{};
};

inline constexpr ascii_word_nibbles ascii_word_unit_nibbles = [] {
    ascii_word_nibbles tables;
    std::array<std::uint16_t, 8> sets{};  // by bit: the low nibbles of its set
    std::size_t bits = 0;
    for (unsigned h = 0; h < 8; ++h) {
        std::uint16_t lows = 0;
        for (unsigned l = 0; l < 16; ++l)
            if (is_ascii_word_unit(static_cast<unit>(h << 4 | l))) lows = static_cast<std::uint16_t>(lows | 1U << l);
        if (lows == 0) continue;
        std::size_t bit = 0;
        while (bit < bits && sets[bit] != lows) ++bit;
        if (bit == bits) sets[bits++] = lows;
        tables.high[h] = static_cast<std::uint8_t>(1U << bit);
    }
    for (std::size_t bit = 0; bit < bits; ++bit)
        for (unsigned l = 0; l < 16; ++l)
            if (sets[bit] >> l & 1U) tables.low[l] = static_cast<std::uint8_t>(tables.low[l] | 1U << bit);
    for (unsigned x = 0; x < 256; ++x) {
        const bool looked_up = (tables.low[x & 15U] & tables.high[x >> 4]) != 0;
        if (looked_up != (x < 0x80 && is_ascii_word_unit(static_cast<unit>(x))))
            throw "ascii_word_unit_nibbles: not the ASCII word units";
    }
    return tables;
}();

}  // namespace corvale

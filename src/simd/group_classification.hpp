// SPDX-License-Identifier: MIT
#pragma once

// What every vector instruction set's classification of groups shares
// (group_classification.inl is compiled once per set, in sse2.hpp, avx2.hpp,
// avx512.hpp and wasm_simd128.hpp).
//
// A group is packed to one byte per unit with signed saturation: units below
// 0x80 keep their value, every other unit becomes 0x7F or a byte from 0x80
// up (with AVX-512, 0x80 itself). Stop rules for ASCII units therefore
// compare exactly; a rule for any other unit stops at every non-ASCII unit.
// NUL and LF stay exact.

#include <cstddef>
#include <utility>

#include "derived/ascii_word_units.hpp"
#include "derived/nibble_tables.hpp"
#include "derived/stop_sets.hpp"
#include "simd/bits.hpp"
#include "simd/skippers.hpp"
#include "text/fold.hpp"
#include "text/unit.hpp"

namespace corvale {

namespace x86_detail {

constexpr bool any_rule(const stop_set& set, bool (*pred)(const stop_rule&))
{
    for (std::size_t i = 0; i < set.rule_count; ++i)
        if (pred(set.rules[i])) return true;
    return false;
}

constexpr bool folds_first(const stop_rule& r) { return is_small_ascii_letter(r.first); }
constexpr bool bounded(const stop_rule& r) { return r.needs_left_boundary; }
constexpr bool filtered(const stop_rule& r) { return !r.any_next; }
constexpr bool folds_second(const stop_rule& r)
{
    if (r.any_next) return false;
    for (std::size_t i = 0; i < r.second_count; ++i)
        if (is_small_ascii_letter(r.seconds[i])) return true;
    return false;
}

// A rule's unit as the packed byte it is compared with; 0x7F stands for
// "any unit from 0x7F up".
constexpr char packed(unit u) { return static_cast<char>(u < 0x7F ? u : 0x7F); }

// Each stop set's nibble tables, for the instruction sets with a byte
// shuffle: `table_count` of them (0, 1 or 2), each of 8 bits.
template <const auto& Sets, std::size_t S>
inline constexpr std::size_t table_count = nibble_table_count(Sets[S]);

template <const auto& Sets, std::size_t S, std::size_t Part>
inline constexpr nibble_tables tables = make_nibble_tables(Sets[S], Part);

// Whether a set's rules fit the tables, or compare anyway (a unit that is not
// ASCII): false when they are ASCII and need more bits than the tables hold.
constexpr bool fits_nibble_tables(const stop_set& set)
{
    const rule_grouping grouping = group_rules(set);
    return !grouping.ascii || grouping.bit_count <= rule_grouping::max_bits;
}

}  // namespace x86_detail

}  // namespace corvale

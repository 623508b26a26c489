#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/stop_set.hpp"
#include "text/unit.hpp"

// A stop set as lookup tables indexed by the low and the high four bits of a
// byte, for processors that look up 16 bytes at once (a byte shuffle). Every
// byte of a group is looked up in both tables and the two results are ANDed:
// bit b survives when the byte's low nibble is in bit b's low set and its
// high nibble in its high set. Each bit stands for rules with the same
// filters (boundary, next units) whose first units share their high nibbles;
// a second pair of tables, looked up with the next byte, says which bits the
// next unit allows. Computed from the stop set at compile time, and checked
// there against the rules themselves: the tables may stop more often than
// the rules (never less).
//
// Bytes are units packed with signed saturation (see unit_skip_x86.hpp):
// ASCII units keep their value, others become 0x7F or a byte from 0x80 up,
// for which a byte shuffle gives 0. Only sets whose units are all ASCII below
// 0x7F (and not NUL) have tables; the others are classified by comparisons.

namespace corvale {

struct nibble_tables {
    bool usable = false;
    std::array<std::uint8_t, 16> first_low{};
    std::array<std::uint8_t, 16> first_high{};
    std::array<std::uint8_t, 16> second_low{};
    std::array<std::uint8_t, 16> second_high{};
    std::uint8_t any_next = 0;  // bits that stop whatever the next unit is
    std::uint8_t bounded = 0;   // bits that need a unit before them that is no ASCII word unit
};

namespace nibble_detail {

struct bit_rules {
    bool bounded = false;
    bool any_next = false;
    std::size_t second_count = 0;
    std::array<unit, stop_rule::max_seconds> seconds{};  // sorted
    std::uint16_t lows = 0;   // one bit per low nibble
    std::uint16_t highs = 0;  // one bit per high nibble
};

constexpr bool usable_unit(unit u) { return u != nul && u < 0x7F; }

// The byte values a folded unit stands for: itself, and a small letter's capital.
constexpr std::uint16_t highs_of(unit u)
{
    std::uint16_t highs = static_cast<std::uint16_t>(1U << (u >> 4));
    if (is_small_ascii_letter(u)) highs = static_cast<std::uint16_t>(highs | (1U << ((u - 0x20) >> 4)));
    return highs;
}

constexpr bool same_filters(const bit_rules& bit, const stop_rule& rule, const std::array<unit, 4>& sorted)
{
    if (bit.bounded != rule.needs_left_boundary || bit.any_next != rule.any_next) return false;
    if (rule.any_next) return true;
    if (bit.second_count != rule.second_count) return false;
    for (std::size_t i = 0; i < rule.second_count; ++i)
        if (bit.seconds[i] != sorted[i]) return false;
    return true;
}

// What the tables say about first byte x, next byte y and whether the byte
// before is an ASCII word unit, as the vector code computes it.
constexpr bool table_stops(const nibble_tables& t, unsigned x, unsigned y, bool word_before)
{
    const auto look = [](const std::array<std::uint8_t, 16>& low, const std::array<std::uint8_t, 16>& high,
                         unsigned byte) -> unsigned {
        return byte >= 0x80 ? 0U : static_cast<unsigned>(low[byte & 15U] & high[byte >> 4]);
    };
    unsigned bits = look(t.first_low, t.first_high, x) & (look(t.second_low, t.second_high, y) | t.any_next);
    if (word_before) bits &= ~static_cast<unsigned>(t.bounded);
    return bits != 0;
}

// True when the tables stop wherever `rule` does: at each byte its first
// unit stands for, before any allowed next byte (any byte at all, the ones
// from 0x80 up standing for every non-ASCII unit, when any is allowed), after
// a word unit too unless the rule needs a boundary.
constexpr bool covers(const nibble_tables& t, const stop_rule& rule)
{
    const unit firsts[] = {rule.first, is_small_ascii_letter(rule.first) ? static_cast<unit>(rule.first - 0x20)
                                                                       : rule.first};
    for (const unit x : firsts) {
        for (unsigned y = 0; y <= 0x80; ++y) {
            bool allowed = rule.any_next;
            for (std::size_t k = 0; k < rule.second_count && !allowed; ++k)
                allowed = y == rule.seconds[k] ||
                          (is_small_ascii_letter(rule.seconds[k]) && y == rule.seconds[k] - 0x20U);
            if (!allowed) continue;
            if (!table_stops(t, x, y, false)) return false;
            if (!rule.needs_left_boundary && !table_stops(t, x, y, true)) return false;
        }
    }
    return true;
}

}  // namespace nibble_detail

constexpr nibble_tables make_nibble_tables(const stop_set& set)
{
    using namespace nibble_detail;
    std::array<bit_rules, 8> bits{};
    std::size_t bit_count = 0;
    for (std::size_t i = 0; i < set.rule_count; ++i) {
        const stop_rule& rule = set.rules[i];
        if (!usable_unit(rule.first)) return {};
        std::array<unit, 4> sorted{};
        for (std::size_t k = 0; k < rule.second_count; ++k) {
            if (!usable_unit(rule.seconds[k])) return {};
            sorted[k] = rule.seconds[k];
        }
        for (std::size_t a = 0; a < rule.second_count; ++a)
            for (std::size_t b = a + 1; b < rule.second_count; ++b)
                if (sorted[b] < sorted[a]) {
                    const unit swap = sorted[a];
                    sorted[a] = sorted[b];
                    sorted[b] = swap;
                }
        const std::uint16_t highs = highs_of(rule.first);
        const auto low = static_cast<std::uint16_t>(1U << (rule.first & 15U));
        std::size_t b = 0;
        while (b < bit_count && !(bits[b].highs == highs && same_filters(bits[b], rule, sorted))) ++b;
        if (b == bit_count) {
            if (bit_count == bits.size()) return {};
            bits[b].bounded = rule.needs_left_boundary;
            bits[b].any_next = rule.any_next;
            bits[b].second_count = rule.any_next ? 0 : rule.second_count;
            bits[b].seconds = sorted;
            bits[b].highs = highs;
            ++bit_count;
        }
        bits[b].lows = static_cast<std::uint16_t>(bits[b].lows | low);
    }

    nibble_tables tables;
    for (std::size_t b = 0; b < bit_count; ++b) {
        const auto bit = static_cast<std::uint8_t>(1U << b);
        for (unsigned n = 0; n < 16; ++n) {
            if ((bits[b].lows >> n) & 1U) tables.first_low[n] = static_cast<std::uint8_t>(tables.first_low[n] | bit);
            if ((bits[b].highs >> n) & 1U) tables.first_high[n] = static_cast<std::uint8_t>(tables.first_high[n] | bit);
        }
        if (bits[b].any_next) tables.any_next = static_cast<std::uint8_t>(tables.any_next | bit);
        if (bits[b].bounded) tables.bounded = static_cast<std::uint8_t>(tables.bounded | bit);
        for (std::size_t k = 0; k < bits[b].second_count; ++k) {
            const unit second = bits[b].seconds[k];
            tables.second_low[second & 15U] = static_cast<std::uint8_t>(tables.second_low[second & 15U] | bit);
            const std::uint16_t highs = highs_of(second);
            for (unsigned n = 0; n < 16; ++n)
                if ((highs >> n) & 1U) tables.second_high[n] = static_cast<std::uint8_t>(tables.second_high[n] | bit);
        }
    }

    // Never fewer stops than the rules make.
    for (std::size_t i = 0; i < set.rule_count; ++i)
        if (!covers(tables, set.rules[i])) throw "make_nibble_tables: the tables miss a stop of a rule";
    tables.usable = true;
    return tables;
}

// The ASCII word units [0-9A-Za-z_] by nibbles: digits, then the capitals and
// small letters in two halves, then the underscore.
inline constexpr nibble_tables word_unit_tables = [] {
    nibble_tables t;
    for (unsigned n = 0; n < 16; ++n) {
        if (n <= 9) t.first_low[n] |= 1;
        if (n >= 1) t.first_low[n] |= 2;
        if (n <= 10) t.first_low[n] |= 4;
        if (n == 15) t.first_low[n] |= 8;
    }
    t.first_high[3] = 1;
    t.first_high[4] = t.first_high[6] = 2;
    t.first_high[5] = 4 | 8;
    t.first_high[7] = 4;
    for (unsigned x = 0; x < 256; ++x) {
        const bool looked_up = x < 0x80 && (t.first_low[x & 15U] & t.first_high[x >> 4]) != 0;
        if (looked_up != (x < 0x80 && is_ascii_word_unit(static_cast<unit>(x))))
            throw "word_unit_tables: not the ASCII word units";
    }
    t.usable = true;
    return t;
}();

}  // namespace corvale

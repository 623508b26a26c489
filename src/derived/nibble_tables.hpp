// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "derived/stop_sets.hpp"
#include "text/unit.hpp"

// A stop set as lookup tables indexed by the low and the high four bits of a
// byte, for processors that look up 16 bytes at once (a byte shuffle). Every
// byte of a group is looked up in both tables and the two results are ANDed:
// bit b survives when the byte's low nibble is in bit b's low set and its
// high nibble in its high set. Each bit stands for rules with the same
// filters (boundary, next units) whose first units share their high nibbles;
// a second pair of tables, looked up with the next byte, says which bits the
// next unit allows, and a third pair the same for the byte after it. Bits
// for whole words of three units also look at the byte three on, which must
// not be an ASCII word unit. A set whose rules need more than 8 bits has
// bits merged where that adds the fewest stops, and only where no two bits
// merge a second set of tables for bits 8-15, looked up alike (a second
// lookup costs a fifth of a walk's speed; see rule_grouping for the limit).
// Computed from the stop set at compile time, and checked there against the
// rules themselves: the tables may stop more often than the rules (never
// less).
//
// Bytes are units packed with signed saturation (see group_classification.hpp):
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
    std::array<std::uint8_t, 16> third_low{};
    std::array<std::uint8_t, 16> third_high{};
    std::uint8_t any_next = 0;   // bits that stop whatever the next unit is
    std::uint8_t any_third = 0;  // bits that stop whatever the unit after it is
    bool filters_thirds = false;  // some bit does not
    std::uint8_t bounded = 0;   // bits that need a unit before them that is no ASCII word unit
    std::uint8_t word_ends = 0;  // bits that need a unit three on that is no ASCII word unit
};

namespace nibble_detail {

constexpr bool usable_unit(unit u) { return u != nul && u < 0x7F; }

// The byte values a folded unit stands for: itself, and a small letter's capital.
constexpr std::uint16_t highs_of(unit u)
{
    std::uint16_t highs = static_cast<std::uint16_t>(1U << (u >> 4));
    if (is_small_ascii_letter(u)) highs = static_cast<std::uint16_t>(highs | (1U << ((u - 0x20) >> 4)));
    return highs;
}

// A rule's units as a bit holds them: sorted, and none at all when any unit will do.
struct unit_list {
    bool any = false;
    std::size_t count = 0;
    std::array<unit, stop_rule::max_seconds> units{};

    constexpr bool operator==(const unit_list&) const = default;
};

constexpr unit_list sorted_list(bool any, std::size_t count, const std::array<unit, stop_rule::max_seconds>& units)
{
    unit_list list{any, 0, {}};
    if (any) return list;
    list.count = count;
    list.units = units;
    for (std::size_t a = 0; a < count; ++a)
        for (std::size_t b = a + 1; b < count; ++b)
            if (list.units[b] < list.units[a]) {
                const unit swap = list.units[a];
                list.units[a] = list.units[b];
                list.units[b] = swap;
            }
    return list;
}

constexpr unit_list seconds_of(const stop_rule& rule)
{
    return sorted_list(rule.any_next, rule.second_count, rule.seconds);
}

// The unit after the next one is looked at only after two letters: a pair
// of letters is common in text, so a third unit still drops many stops; any
// other pair is rare enough already to leave the third unit to the walk.
// (A rule that stops whatever the next unit is stops whatever follows it.)
constexpr unit_list thirds_of(const stop_rule& rule)
{
    bool letters = is_small_ascii_letter(rule.first) && !rule.any_next;
    for (std::size_t k = 0; k < rule.second_count; ++k) letters = letters && is_small_ascii_letter(rule.seconds[k]);
    return sorted_list(!letters || rule.any_third, rule.third_count, rule.thirds);
}

// Rules that one bit of the tables stands for.
struct bit_rules {
    bool bounded = false;
    bool word_ends = false;
    unit_list seconds{};
    unit_list thirds{};
    std::uint16_t highs = 0;  // one bit per high nibble
    std::uint16_t lows = 0;   // one bit per low nibble
};

// Whether a folded list allows byte y.
constexpr bool allows(const unit_list& list, unsigned y)
{
    if (list.any) return true;
    for (std::size_t k = 0; k < list.count; ++k)
        if (y == list.units[k] || (is_small_ascii_letter(list.units[k]) && y == list.units[k] - 0x20U)) return true;
    return false;
}

// The bits a pair of tables gives a byte below 0x80.
constexpr std::uint8_t look_up(const std::array<std::uint8_t, 16>& low, const std::array<std::uint8_t, 16>& high,
                               unsigned byte)
{
    return static_cast<std::uint8_t>(low[byte & 15U] & high[byte >> 4]);
}

// Bit `bit` of the tables' lookup of byte x (the ones from 0x80 up look up nothing).
constexpr bool looks_up(const std::array<std::uint8_t, 16>& low, const std::array<std::uint8_t, 16>& high,
                        unsigned byte, unsigned bit)
{
    return byte < 0x80 && (look_up(low, high, byte) >> bit & 1U) != 0;
}

// True when the tables stop wherever `rule` does: one bit of theirs stops at
// each byte the rule's first unit stands for, before any allowed next byte
// and any allowed byte after that (any byte at all, 0x80 standing for every
// non-ASCII unit, when any is allowed), after a word unit too unless the
// rule needs a boundary, and before one unless its tokens are whole words of
// three units. (A bit surviving for every byte alone survives for
// every combination, since the tables' answers are ANDed.)
constexpr bool covers(const nibble_tables& t, const stop_rule& rule)
{
    const unit firsts[] = {rule.first, is_small_ascii_letter(rule.first) ? static_cast<unit>(rule.first - 0x20)
                                                                       : rule.first};
    const unit_list seconds = seconds_of(rule);
    const unit_list thirds = thirds_of(rule);
    for (unsigned bit = 0; bit < 8; ++bit) {
        bool stops = (rule.needs_left_boundary || ((t.bounded >> bit) & 1U) == 0) &&
                     (rule.ends_word_at_third || ((t.word_ends >> bit) & 1U) == 0);
        for (const unit x : firsts) stops = stops && looks_up(t.first_low, t.first_high, x, bit);
        for (unsigned y = 0; y <= 0x80 && stops; ++y)
            stops = !allows(seconds, y) || ((t.any_next >> bit) & 1U) != 0 ||
                    looks_up(t.second_low, t.second_high, y, bit);
        for (unsigned z = 0; z <= 0x80 && stops; ++z)
            stops = !allows(thirds, z) || ((t.any_third >> bit) & 1U) != 0 ||
                    looks_up(t.third_low, t.third_high, z, bit);
        if (stops) return true;
    }
    return false;
}

}  // namespace nibble_detail

// The rules of a set grouped into the bits of its tables: rules with the
// same filters whose first units share their high nibbles share a bit.
struct rule_grouping {
    // Bits of tables that a set's rules may take: two lookups of 8 bits
    // each (the tables hold a byte per entry, as a byte shuffle gives).
    static constexpr std::size_t max_bits = 16;

    bool ascii = true;  // every unit of the rules is ASCII below 0x7F and not NUL
    std::size_t bit_count = 0;  // more than max_bits when the rules need more
    std::array<nibble_detail::bit_rules, stop_set::max_rules> bits{};
};

namespace nibble_detail {

// The units of two lists, sorted; false when they do not fit one list.
constexpr bool merge_lists(const unit_list& a, const unit_list& b, unit_list& merged)
{
    merged = {};
    if (a.any || b.any) {
        merged.any = true;
        return true;
    }
    std::array<unit, 2 * stop_rule::max_seconds> all{};
    std::size_t count = 0;
    for (const unit_list* list : {&a, &b})
        for (std::size_t k = 0; k < list->count; ++k) {
            bool seen = false;
            for (std::size_t j = 0; j < count; ++j) seen = seen || all[j] == list->units[k];
            if (!seen) all[count++] = list->units[k];
        }
    if (count > stop_rule::max_seconds) return false;
    std::array<unit, stop_rule::max_seconds> units{};
    for (std::size_t k = 0; k < count; ++k) units[k] = all[k];
    merged = sorted_list(false, count, units);
    return true;
}

constexpr unsigned bits_set(std::uint16_t bits) { return static_cast<unsigned>(std::popcount(bits)); }

// How many combinations of a first byte and the next units a bit lets stop:
// what merging two bits adds is the stops neither made alone.
constexpr std::size_t reach(const bit_rules& bit)
{
    const std::size_t seconds = bit.seconds.any ? 0x80 : bit.seconds.count;
    const std::size_t thirds = bit.thirds.any ? 0x80 : bit.thirds.count;
    return std::size_t{bits_set(bit.highs)} * bits_set(bit.lows) * seconds * thirds;
}

// Two bits as one: their rules' first units, next units and units after
// that; false when they differ in their boundary filters or their units
// do not fit one list.
constexpr bool merge_bits(const bit_rules& a, const bit_rules& b, bit_rules& merged)
{
    if (a.bounded != b.bounded || a.word_ends != b.word_ends) return false;
    merged = a;
    merged.highs = static_cast<std::uint16_t>(a.highs | b.highs);
    merged.lows = static_cast<std::uint16_t>(a.lows | b.lows);
    return merge_lists(a.seconds, b.seconds, merged.seconds) && merge_lists(a.thirds, b.thirds, merged.thirds);
}

}  // namespace nibble_detail

constexpr rule_grouping group_rules(const stop_set& set)
{
    using namespace nibble_detail;
    rule_grouping grouping;
    for (std::size_t i = 0; i < set.rule_count; ++i) {
        const stop_rule& rule = set.rules[i];
        const unit_list seconds = seconds_of(rule);
        const unit_list thirds = thirds_of(rule);
        bool ascii = usable_unit(rule.first);
        for (std::size_t k = 0; k < seconds.count; ++k) ascii = ascii && usable_unit(seconds.units[k]);
        for (std::size_t k = 0; k < thirds.count; ++k) ascii = ascii && usable_unit(thirds.units[k]);
        if (!ascii) {
            grouping.ascii = false;
            return grouping;
        }
        const std::uint16_t highs = highs_of(rule.first);
        const auto low = static_cast<std::uint16_t>(1U << (rule.first & 15U));
        std::size_t b = 0;
        while (b < grouping.bit_count &&
               !(grouping.bits[b].highs == highs && grouping.bits[b].bounded == rule.needs_left_boundary &&
                 grouping.bits[b].word_ends == rule.ends_word_at_third && grouping.bits[b].seconds == seconds &&
                 grouping.bits[b].thirds == thirds))
            ++b;
        if (b == grouping.bit_count) {
            grouping.bits[b] = {rule.needs_left_boundary, rule.ends_word_at_third, seconds, thirds, highs, 0};
            ++grouping.bit_count;
        }
        grouping.bits[b].lows = static_cast<std::uint16_t>(grouping.bits[b].lows | low);
    }
    // More bits than one table holds: bits are merged, two at a time, where
    // that adds the fewest stops (a merged bit stops wherever either did,
    // and at the crossings of their units too), so that one lookup serves;
    // where no two bits merge, a second table holds bits 8 to 15.
    while (grouping.bit_count > 8) {
        std::size_t best_a = 0, best_b = 0, best_added = ~std::size_t{0};
        bit_rules best{};
        for (std::size_t a = 0; a < grouping.bit_count; ++a)
            for (std::size_t b = a + 1; b < grouping.bit_count; ++b) {
                bit_rules merged{};
                if (!merge_bits(grouping.bits[a], grouping.bits[b], merged)) continue;
                const std::size_t before = reach(grouping.bits[a]) + reach(grouping.bits[b]);
                const std::size_t added = reach(merged) > before ? reach(merged) - before : 0;
                if (added < best_added) {
                    best_a = a, best_b = b, best_added = added, best = merged;
                }
            }
        if (best_added == ~std::size_t{0}) break;
        grouping.bits[best_a] = best;
        grouping.bits[best_b] = grouping.bits[--grouping.bit_count];
    }
    return grouping;
}

// How many tables of 8 bits a set's classification looks up: 0 when it
// compares the rules' units instead (a unit that is not ASCII, or more bits
// than the tables hold).
constexpr std::size_t nibble_table_count(const stop_set& set)
{
    const rule_grouping grouping = group_rules(set);
    if (!grouping.ascii || grouping.bit_count > rule_grouping::max_bits) return 0;
    return grouping.bit_count > 8 ? 2 : 1;
}

namespace nibble_detail {

// The tables of bits `first_bit` to `first_bit + 7` of a grouping.
constexpr nibble_tables tables_of_bits(const rule_grouping& grouping, std::size_t first_bit)
{
    nibble_tables tables;
    const auto add_units = [](const unit_list& list, std::uint8_t bit, std::array<std::uint8_t, 16>& lows,
                              std::array<std::uint8_t, 16>& highs) {
        for (std::size_t k = 0; k < list.count; ++k) {
            const unit u = list.units[k];
            lows[u & 15U] = static_cast<std::uint8_t>(lows[u & 15U] | bit);
            const std::uint16_t high_nibbles = highs_of(u);
            for (unsigned n = 0; n < 16; ++n)
                if ((high_nibbles >> n) & 1U) highs[n] = static_cast<std::uint8_t>(highs[n] | bit);
        }
    };
    for (std::size_t b = first_bit; b < grouping.bit_count && b < first_bit + 8; ++b) {
        const bit_rules& rules = grouping.bits[b];
        const auto bit = static_cast<std::uint8_t>(1U << (b - first_bit));
        for (unsigned n = 0; n < 16; ++n) {
            if ((rules.lows >> n) & 1U) tables.first_low[n] = static_cast<std::uint8_t>(tables.first_low[n] | bit);
            if ((rules.highs >> n) & 1U) tables.first_high[n] = static_cast<std::uint8_t>(tables.first_high[n] | bit);
        }
        if (rules.seconds.any) tables.any_next = static_cast<std::uint8_t>(tables.any_next | bit);
        if (rules.thirds.any)
            tables.any_third = static_cast<std::uint8_t>(tables.any_third | bit);
        else
            tables.filters_thirds = true;
        if (rules.bounded) tables.bounded = static_cast<std::uint8_t>(tables.bounded | bit);
        if (rules.word_ends) tables.word_ends = static_cast<std::uint8_t>(tables.word_ends | bit);
        add_units(rules.seconds, bit, tables.second_low, tables.second_high);
        add_units(rules.thirds, bit, tables.third_low, tables.third_high);
    }
    tables.usable = true;
    return tables;
}

}  // namespace nibble_detail

// Table `part` (0 or 1, see nibble_table_count) of a set: its bits 8 * part
// to 8 * part + 7. A lane stops where the lookups of either part stop.
constexpr nibble_tables make_nibble_tables(const stop_set& set, std::size_t part = 0)
{
    using namespace nibble_detail;
    const std::size_t count = nibble_table_count(set);
    if (part >= count) return {};
    const rule_grouping grouping = group_rules(set);
    // Never fewer stops than the rules make.
    const nibble_tables low_bits = tables_of_bits(grouping, 0);
    const nibble_tables high_bits = tables_of_bits(grouping, 8);
    for (std::size_t i = 0; i < set.rule_count; ++i)
        if (!covers(low_bits, set.rules[i]) && !(count == 2 && covers(high_bits, set.rules[i])))
            throw "make_nibble_tables: the tables miss a stop of a rule";
    return part == 0 ? low_bits : high_bits;
}

// The same tables by whole byte, for processors that look up 128 bytes at
// once (a two-vector byte permutation, which reads only a byte's low seven
// bits): entry x is what the nibble tables give byte x, the bits that allow
// any next unit (or any unit after it) already set. The groups they classify
// pack every unit from 0x80 up to the byte 0x80, which looks up entry 0, the
// NUL's: no bit of `first` is ever set there (no rule begins with a unit
// below 0x10 whose low nibble is 0), so that such a byte stops nowhere, as
// with the nibble tables, and it is no word unit.
struct byte_tables {
    std::array<std::uint8_t, 128> first{};
    std::array<std::uint8_t, 128> second{};
    std::array<std::uint8_t, 128> third{};
    std::array<std::uint8_t, 128> word{};  // 0xFF for an ASCII word unit
};

constexpr byte_tables make_byte_tables(const nibble_tables& t)
{
    using nibble_detail::look_up;
    byte_tables bytes;
    for (unsigned x = 0; x < 128; ++x) {
        bytes.first[x] = look_up(t.first_low, t.first_high, x);
        bytes.second[x] = static_cast<std::uint8_t>(look_up(t.second_low, t.second_high, x) | t.any_next);
        bytes.third[x] = static_cast<std::uint8_t>(look_up(t.third_low, t.third_high, x) | t.any_third);
        bytes.word[x] = is_ascii_word_unit(static_cast<unit>(x)) ? 0xFF : 0;
    }
    if (bytes.first[0] != 0) throw "make_byte_tables: a byte from 0x80 up would stop";
    return bytes;
}

}  // namespace corvale

// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/fold.hpp"
#include "text/unit.hpp"
#include "text/word_chars.hpp"

namespace corvale {

// Where a skip over a text must stop: at every unit that could begin one of a
// set of tokens, or that a walk must see for its own reasons. Tokens are held
// folded, so a small letter stops at its capital too. A skip may stop more
// often than needed (the walk then finds nothing to do there), never less:
// each filter below only drops positions at which no token can match.
struct stop_rule {
    static constexpr std::size_t max_seconds = 4;

    unit first = 0;
    // Every token beginning with `first` is matched only as a whole word, so
    // a stop needs a unit before it that is not an ASCII letter, digit or `_`.
    // (Any other unit before it may be a boundary, so it does not filter.)
    bool needs_left_boundary = false;
    // Stop whatever the next unit is; otherwise every token beginning with
    // `first` is longer than one unit, and the next unit, folded, must be one
    // of `seconds`.
    bool any_next = false;
    std::size_t second_count = 0;
    std::array<unit, max_seconds> seconds{};
    // Likewise for the unit after the next one, unless a token beginning with
    // `first` is shorter than three units. A skip may leave this filter out.
    bool any_third = false;
    std::size_t third_count = 0;
    std::array<unit, max_seconds> thirds{};
    // Every token beginning with `first` is three units long and matched
    // only as a whole word, so a stop needs a unit three on that is not an
    // ASCII word unit. A skip may leave this filter out too.
    bool ends_word_at_third = false;
};

struct stop_set {
    static constexpr std::size_t max_rules = 24;

    std::size_t rule_count = 0;
    std::array<stop_rule, max_rules> rules{};

    // A token (folded, NUL-terminated, at least one unit) that may begin
    // anywhere, or only where a whole word may begin.
    constexpr void add_token(const unit* token, bool whole_word)
    {
        const bool one_unit = token[1] == nul;
        const bool whole_three_units = whole_word && !one_unit && token[2] != nul && token[3] == nul;
        stop_rule* rule = find(token[0]);
        if (rule == nullptr) {
            if (rule_count == max_rules) throw "stop_set: too many distinct first units";
            rule = &rules[rule_count++];
            rule->first = token[0];
            rule->needs_left_boundary = whole_word;
            rule->any_next = one_unit;
            rule->any_third = one_unit || token[2] == nul;
            rule->ends_word_at_third = whole_three_units;
        } else {
            rule->needs_left_boundary = rule->needs_left_boundary && whole_word;
            rule->any_next = rule->any_next || one_unit;
            rule->any_third = rule->any_third || one_unit || token[2] == nul;
            rule->ends_word_at_third = rule->ends_word_at_third && whole_three_units;
        }
        if (rule->any_next) return;
        if (!add_to(rule->seconds, rule->second_count, token[1])) {
            rule->any_next = true;
            return;
        }
        if (!rule->any_third && !add_to(rule->thirds, rule->third_count, token[2])) rule->any_third = true;
    }

    // A unit the walk must see wherever it stands (a bracket it counts).
    constexpr void add_unit(unit u)
    {
        const unit token[] = {u, nul};
        add_token(token, false);
    }

    // Adds `u` to a rule's list of units unless it is there; false when the
    // list is full.
    static constexpr bool add_to(std::array<unit, stop_rule::max_seconds>& units, std::size_t& count, unit u)
    {
        for (std::size_t i = 0; i < count; ++i)
            if (units[i] == u) return true;
        if (count == units.size()) return false;
        units[count++] = u;
        return true;
    }

    constexpr const stop_rule* find(unit first) const
    {
        for (std::size_t i = 0; i < rule_count; ++i)
            if (rules[i].first == first) return &rules[i];
        return nullptr;
    }

    constexpr stop_rule* find(unit first)
    {
        for (std::size_t i = 0; i < rule_count; ++i)
            if (rules[i].first == first) return &rules[i];
        return nullptr;
    }
};

// A scanner's stop sets, one per lexical state (indexed by the state's value),
// from its transition rows: in each state a walk must stop wherever a row
// leaving that state may begin. `whole_word(row)` says whether the row's token
// is matched only as a whole word. A scanner adds what its walk itself must
// see (keywords, brackets) to the sets this returns.
template <std::size_t States, class Row, std::size_t Rows, class WholeWord>
constexpr std::array<stop_set, States> stop_sets_from_rows(const Row (&rows)[Rows], WholeWord whole_word)
{
    std::array<stop_set, States> sets{};
    for (const Row& row : rows)
        if (row.token != nullptr) sets[static_cast<std::size_t>(row.from)].add_token(row.token, whole_word(row));
    return sets;
}

// A stop set's rules looked up by unit, for walking one unit at a time.
struct stop_lookup {
    // For each unit below 0x80 as it stands in the text: the index of its
    // rule plus 1, or 0 when it stops nothing.
    std::array<std::uint8_t, 0x80> rule_of{};
    // Some rule begins with a unit from 0x80 up; such units are looked up
    // among the rules one by one.
    bool non_ascii_rules = false;

    constexpr stop_lookup() = default;
    constexpr explicit stop_lookup(const stop_set& set)
    {
        for (std::size_t i = 0; i < set.rule_count; ++i) {
            const unit first = set.rules[i].first;
            const auto index = static_cast<std::uint8_t>(i + 1);
            if (first >= 0x80) {
                non_ascii_rules = true;
                continue;
            }
            rule_of[first] = index;
            if (is_small_ascii_letter(first)) rule_of[first - 0x20] = index;
        }
    }
};

// True when `rule` lets a walk in front of text[q] (not NUL, q > 0) stop there.
inline bool rule_stops(const stop_rule& rule, const unit* text, std::size_t q) noexcept
{
    if (rule.needs_left_boundary && is_ascii_word_unit(text[q - 1])) return false;
    if (rule.any_next) return true;
    const unit next = fold(text[q + 1]);  // at most the NUL
    for (std::size_t i = 0; i < rule.second_count; ++i)
        if (rule.seconds[i] == next) return true;
    return false;
}

}  // namespace corvale

#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "text/fold.hpp"
#include "text/stop_set.hpp"
#include "text/unit.hpp"

// Skipping the units a walk has nothing to do at.
//
// A walk that reads one unit at a time spends nearly all its time on units
// that begin no token. A skipper jumps from a position to the next one at
// which its stop set (derived from the walk's own tables, one set per lexical
// state) may begin a token, and counts the LFs it jumped over, since the
// walk's line count must see every LF that it does not consume with a token.
//
// The contract of next(p, set, line), shared by every skipper:
// - p > 0, and every unit before p belongs to the text (p is at most the
//   position of the terminating NUL);
// - it returns the first position q >= p at which `set` stops (or may stop:
//   stopping too often is allowed) or at which the NUL stands;
// - it adds to `line` the number of LFs in [p, q).
// The unit at p - 1 is read (to test for a word boundary), never a unit
// before the text.

namespace corvale {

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

// One unit at a time: for any platform, and for texts whose units are not
// aligned in memory.
template <const auto& Sets>
class scalar_skipper {
public:
    explicit scalar_skipper(const unit* text) noexcept : text_(text) {}

    std::size_t next(std::size_t p, std::int32_t set, std::uint32_t& line) const noexcept
    {
        const stop_set& stops = Sets[static_cast<std::size_t>(set)];
        const stop_lookup& lookup = lookups[static_cast<std::size_t>(set)];
        for (;; ++p) {
            const unit u = text_[p];
            if (u == nul) return p;
            if (u < 0x80) {
                const std::uint8_t index = lookup.rule_of[u];
                if (index != 0 && rule_stops(stops.rules[index - 1U], text_, p)) return p;
                if (u == lf) ++line;
            } else if (lookup.non_ascii_rules) {
                const stop_rule* rule = stops.find(u);
                if (rule != nullptr && rule_stops(*rule, text_, p)) return p;
            }
        }
    }

private:
    static constexpr auto make_lookups()
    {
        std::array<stop_lookup, std::size(Sets)> all{};
        for (std::size_t i = 0; i < std::size(Sets); ++i) all[i] = stop_lookup{Sets[i]};
        return all;
    }
    static constexpr auto lookups = make_lookups();

    const unit* text_;
};

// What a vector classification found in an aligned group of units: bit i of
// each mask stands for the unit at group + i.
struct group_masks {
    const unit* group;
    std::uint32_t stops;  // includes the terminating NUL (and may include lanes after it)
    std::uint32_t lfs;
};

// A skipper over aligned groups of units, classified a group at a time by an
// instruction set's `Isa` (see unit_skip_x86.hpp). The masks of the last group
// are kept, so that a walk stopping several times in one group classifies it
// once per state.
//
// Isa provides:
//   static constexpr std::size_t group_units;  (a power of two, at most 32)
//   template <const auto& Sets> static group_masks find(const unit* group,
//       unsigned first_lane, std::int32_t set, std::uint32_t& line);
// find classifies `group` from `first_lane` on, then the groups after it,
// until one holds a stop, adding the LFs of the groups it passed to `line`;
// it returns that group's masks, with the lanes before first_lane cleared.
// It reads the text only in aligned blocks that hold at least one unit of
// the text, never past the block that holds the NUL.
template <class Isa, const auto& Sets>
class group_skipper {
public:
    static constexpr std::size_t group_units = Isa::group_units;
    static_assert(std::has_single_bit(group_units) && group_units <= 32);

    explicit group_skipper(const unit* text) noexcept : text_(text) {}

    std::size_t next(std::size_t p, std::int32_t set, std::uint32_t& line) noexcept
    {
        const unit* at = text_ + p;
        const unit* group = align_down(at);
        auto lane = static_cast<unsigned>(at - group);
        if (group != last_.group || set != last_set_) {
            last_ = Isa::template find<Sets>(group, lane, set, line);
            last_set_ = set;
            lane = last_.group == group ? lane : 0U;
        }
        std::uint32_t from_lane = ~std::uint32_t{0} << lane;
        std::uint32_t stops = last_.stops & from_lane;
        if (stops == 0) {
            line += static_cast<std::uint32_t>(std::popcount(last_.lfs & from_lane));
            last_ = Isa::template find<Sets>(last_.group + group_units, 0, set, line);
            from_lane = ~std::uint32_t{0};
            stops = last_.stops;
        }
        const auto stop_lane = static_cast<unsigned>(std::countr_zero(stops));
        const std::uint32_t before_stop = (std::uint32_t{1} << stop_lane) - 1;
        line += static_cast<std::uint32_t>(std::popcount(last_.lfs & from_lane & before_stop));
        return static_cast<std::size_t>(last_.group - text_) + stop_lane;
    }

private:
    static const unit* align_down(const unit* at) noexcept
    {
        constexpr std::uintptr_t bytes = group_units * sizeof(unit);
        return reinterpret_cast<const unit*>(reinterpret_cast<std::uintptr_t>(at) & ~(bytes - 1));
    }

    const unit* text_;
    group_masks last_{nullptr, 0, 0};
    std::int32_t last_set_ = 0;
};

// A skipper needs its units aligned to their size, as any UTF-16 text in
// memory is; a host passing a misaligned pointer still gets the right answer,
// one unit at a time.
inline bool units_aligned(const unit* text) noexcept
{
    return reinterpret_cast<std::uintptr_t>(text) % alignof(unit) == 0;
}

}  // namespace corvale

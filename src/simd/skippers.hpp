// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "derived/stop_sets.hpp"
#include "simd/bits.hpp"
#include "text/unit.hpp"

// Skipping the units a walk has nothing to do at.
//
// A walk that reads one unit at a time spends nearly all its time on units
// that begin no token. A skipper jumps from a position to the next one at
// which the stop set of the walk's current lexical state (derived from the
// walk's own tables) may begin a token, and keeps the line count, so that the
// walk need not look at the units in between at all.
//
// The contract shared by every skipper, constructed on a non-empty text:
// - next(p, set): p > 0, every unit before p belongs to the text (p is at most
//   the position of the terminating NUL), and p is not before a position the
//   skipper returned earlier. Returns the first position q >= p at which
//   `set` stops (or may stop: stopping too often is allowed) or at which the
//   NUL stands. It reads the unit at p - 1 (to test for a word boundary),
//   never a unit before the text.
// - line_at(p), for the position last returned by next() (or 0 before the
//   first call): 1 + the number of LF units in the text from its first unit
//   to p, p included. A walk that consumes a token holding LFs after its
//   first unit adjusts for them itself.

namespace corvale {

// One unit at a time: for any platform, and for texts whose units are not
// aligned in memory.
template <const auto& Sets>
class scalar_skipper {
public:
    explicit scalar_skipper(const unit* text) noexcept : text_(text) {}

    std::size_t next(std::size_t p, std::int32_t set) noexcept
    {
        count_lfs_before(p);
        const stop_set& stops = Sets[static_cast<std::size_t>(set)];
        const stop_lookup& lookup = lookups[static_cast<std::size_t>(set)];
        for (;; ++p) {
            const unit u = text_[p];
            if (u == nul) break;
            if (u < 0x80) {
                const std::uint8_t index = lookup.rule_of[u];
                if (index != 0 && rule_stops(stops.rules[index - 1U], text_, p)) break;
                if (u == lf) ++lines_before_;
            } else if (lookup.non_ascii_rules) {
                const stop_rule* rule = stops.find(u);
                if (rule != nullptr && rule_stops(*rule, text_, p)) break;
            }
        }
        counted_to_ = p;
        return p;
    }

    std::uint32_t line_at(std::size_t p) noexcept
    {
        count_lfs_before(p);
        return lines_before_ + (text_[p] == lf ? 1U : 0U);
    }

private:
    static constexpr auto make_lookups()
    {
        std::array<stop_lookup, std::size(Sets)> all{};
        for (std::size_t i = 0; i < std::size(Sets); ++i) all[i] = stop_lookup{Sets[i]};
        return all;
    }
    static constexpr auto lookups = make_lookups();

    // Units the walk moved over by itself (tokens it consumed).
    void count_lfs_before(std::size_t p) noexcept
    {
        for (; counted_to_ < p; ++counted_to_)
            if (text_[counted_to_] == lf) ++lines_before_;
    }

    const unit* text_;
    std::size_t counted_to_ = 0;
    std::uint32_t lines_before_ = 1;  // 1 + the LFs before counted_to_; wraps on 2^32 lines
};

// Units classified together by a vector skipper: 64, aligned to their size.
inline constexpr std::size_t group_units = 64;

// The bytes of a group, and the aligned group holding a text's first unit
// with that unit's lane in it (units are aligned to their size).
inline constexpr std::uintptr_t group_bytes = group_units * sizeof(unit);

struct first_group {
    std::uintptr_t group;
    std::size_t lane;
};

inline first_group first_group_of(const unit* text) noexcept
{
    const auto start = reinterpret_cast<std::uintptr_t>(text);
    const std::uintptr_t group = start & ~(group_bytes - 1);
    return {group, (start - group) / sizeof(unit)};
}

// One group's classification: bit i of each mask stands for the unit at
// group + i. Lanes before the text, or before the position the walk asked
// from, are clear; lanes after the NUL may be set. A group is classified for
// a stop set only when a walk in that set's state reaches it; the group's
// units are kept packed (see group_classification.hpp) for that.
template <std::size_t Sets>
struct group_view {
    static_assert(Sets <= 32, "one bit of `classified` per set");

    const unit* group = nullptr;
    std::size_t first_position = 0;  // of lane 0, in the text; wraps in the text's first group
    std::uint64_t lfs = 0;
    std::uint32_t classified = 0;   // bit s: stops[s] holds set s's stops
    std::array<std::uint64_t, Sets> stops;  // for each stop set; each includes the NUL
    alignas(32) std::array<std::uint8_t, group_units> packed;
};

// A skipper over aligned groups of units, classified a group at a time by an
// instruction set's `Isa` (sse2.hpp, avx2.hpp, avx512.hpp), for the stop set of the walk's
// state; a walk that changes state within a group has the group classified
// for the new state's set too, once.
//
// Isa provides, for stop sets `Sets`:
//   template <const auto& Sets> static void find(const unit* text,
//       group_view<...>& view, const unit* at, std::int32_t set,
//       std::uint32_t& lines_before);
//   template <const auto& Sets> static void classify(group_view<...>& view,
//       std::int32_t set);
// find moves the view on from its group (or to the text's first group when
// it has none) to the first group holding a stop of `set` at or after `at`,
// or to the group holding `at` when `set` is negative, adding the LFs of the
// groups it leaves behind to `lines_before`. classify adds a set's stops to
// the view. They read
// the text only in aligned blocks that hold at least one unit of it, never
// past the block that holds the NUL.
template <class Isa, const auto& Sets>
class group_skipper {
public:
    using isa = Isa;

    explicit group_skipper(const unit* text) noexcept : text_(text)
    {
        Isa::template find<Sets>(text, view_, text, -1, lines_before_);
    }

    std::size_t next(std::size_t p, std::int32_t set) noexcept
    {
        const auto set_index = static_cast<std::size_t>(set);
        const std::size_t lane = p - view_.first_position;
        if (lane < group_units) {
            if (((view_.classified >> set_index) & 1U) == 0) Isa::template classify<Sets>(view_, set);
            const std::uint64_t stops = view_.stops[set_index] >> lane;
            if (stops != 0) return p + static_cast<std::size_t>(std::countr_zero(stops));
        }
        Isa::template find<Sets>(text_, view_, text_ + p, set, lines_before_);
        return view_.first_position + static_cast<std::size_t>(std::countr_zero(view_.stops[set_index]));
    }

    std::uint32_t line_at(std::size_t p) const noexcept
    {
        const std::size_t lane = p - view_.first_position;
        const std::uint64_t up_to_p = ~std::uint64_t{0} >> (group_units - 1 - lane);
        return lines_before_ + count_bits(view_.lfs & up_to_p);
    }

private:
    const unit* text_;
    std::uint32_t lines_before_ = 1;  // 1 + the LFs before the group; wraps on 2^32 lines
    group_view<std::size(Sets)> view_;
};

// The stops of `state` (known at run time) in a group an instruction set's
// `Isa` loaded, from the stop sets `Sets`.
template <class Isa, const auto& Sets, std::size_t... S>
std::uint64_t stops_in_state(const typename Isa::loaded& g, std::int32_t state, std::index_sequence<S...>) noexcept
{
    std::uint64_t found = 0;
    ((state == static_cast<std::int32_t>(S) ? void(found = Isa::template stops<Sets, S>(g)) : void()), ...);
    return found;
}

template <class Isa, const auto& Sets>
std::uint64_t stops_in_state(const typename Isa::loaded& g, std::int32_t state) noexcept
{
    return stops_in_state<Isa, Sets>(g, state, std::make_index_sequence<std::size(Sets)>{});
}

// Whether a skipper reads whole groups with an instruction set, which a walk
// can then use to read the groups itself.
template <class Skipper>
constexpr bool counts_groups = requires { typename Skipper::isa; };

// A skipper needs its units aligned to their size, as any UTF-16 text in
// memory is; a host passing a misaligned pointer still gets the right answer,
// one unit at a time.
inline bool units_aligned(const unit* text) noexcept
{
    return reinterpret_cast<std::uintptr_t>(text) % alignof(unit) == 0;
}

}  // namespace corvale

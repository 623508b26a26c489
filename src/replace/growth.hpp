// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/unit.hpp"

namespace corvale::replacement {

// The output starts with room for this many units, plus one for the terminator
// (an 8002-byte block).
inline constexpr std::size_t initial_capacity = 4000;

// The largest capacity whose block (capacity + 1 units) the platform can
// address as one object.
inline constexpr std::size_t max_capacity =
    static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(unit) - 1;

// The capacity the output needs before a segment is written: room for what is
// already written, the segment, and the longer of find and with (whichever the
// occurrence after the segment turns into). Starting from the current
// capacity, the candidate grows by half of itself, rounded down, until it is
// above that need, so that from 4000 the capacities run 6000, 9000, 13500,
// 20250, 30375, 45562, ... Adding half rather than multiplying by 3 and
// halving gives the same values without an intermediate product that could
// overflow, so the sequence is the same as the classic 32-bit one wherever
// that one does not wrap, and simply goes on where it would.
//
// Returns the current capacity when it is already enough, and nothing when
// the need or the grown capacity cannot be represented (see max_capacity).
// `capacity` is at least 2, which the initial capacity guarantees.
constexpr std::optional<std::size_t> grown_capacity(std::size_t capacity, std::size_t written,
                                                    std::size_t segment,
                                                    std::size_t longest) noexcept
{
    if (segment > SIZE_MAX - written || longest > SIZE_MAX - written - segment)
        return std::nullopt;
    const std::size_t need = written + segment + longest;

    std::size_t candidate = capacity;
    while (need >= candidate) {
        if (candidate > max_capacity - candidate / 2) return std::nullopt;
        candidate += candidate / 2;
    }
    return candidate;
}

}  // namespace corvale::replacement

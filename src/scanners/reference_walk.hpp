// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/unit.hpp"

namespace corvale {

// Where a scanner's walk stands in its folded copy.
struct walk_position {
    std::size_t p = 0;
    std::uint32_t line = 1;  // wraps rather than overflows on texts of 2^32 lines

    // The reported form of the line: 32-bit signed, as the result list holds it.
    std::int32_t reported_line() const noexcept { return static_cast<std::int32_t>(line); }
};

// The one forward pass every scanner makes over its folded, non-empty copy.
// An LF is counted at its position before the scanner sees it, whatever the
// scanner's state, so that no state can lose a line; a row whose token holds
// an LF beyond its first unit counts that LF itself. `visit` may move the
// position onto the last unit of a token it consumed; the pass moves on from
// there. Returns false as soon as `visit` does (the result list could not grow).
template <class Visit>
bool walk_units(const unit* folded, Visit visit) noexcept
{
    walk_position at;
    for (; folded[at.p] != nul; ++at.p) {
        if (folded[at.p] == lf) ++at.line;
        if (!visit(at)) return false;
    }
    return true;
}

// Takes a transition row: the state becomes the row's to-state and the walk
// stands on the last unit of the row's token, so that the pass continues
// right after it.
template <class Row>
void take_transition(const Row& row, std::int32_t& state, walk_position& at) noexcept
{
    state = row.to;
    at.p += static_cast<std::size_t>(row.length) - 1;
}

}  // namespace corvale

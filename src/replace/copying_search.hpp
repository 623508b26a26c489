#pragma once

#include <cstddef>
#include <string_view>

#include "simd/instruction_sets.hpp"
#include "text/unit.hpp"

namespace corvale::replacement {

// The next occurrence of `find` (exact, unit for unit) at or after `from`,
// found while copying the text read on the way, so that a replacement reads
// its text once.
struct search_and_copy {
    std::size_t at;      // the occurrence, or the NUL's position
    bool occurrence;
    std::size_t copied;  // units from `from` on now also at copy_to (some may lie past `at`)
};

// Copies at most `copy_limit` units to `copy_to`. An empty `find` occurs
// nowhere: the search runs to the NUL. Vector searches read the text in
// aligned blocks that hold a unit of it, never past the block of the NUL.
search_and_copy find_copying(const unit* text, std::size_t from, std::u16string_view find, unit* copy_to,
                             std::size_t copy_limit, instruction_set set) noexcept;

}  // namespace corvale::replacement

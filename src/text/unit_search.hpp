#pragma once

#include <cstddef>

#include "text/instruction_sets.hpp"
#include "text/unit.hpp"

namespace corvale {

// The first position at or after `from` (at most the position of the text's
// NUL) where `first` stands followed by `second`, or `first` alone when
// `second` is NUL, or else where the NUL stands. Like memchr for a pair of
// units: the caller compares the rest of what it looks for. Reads the text
// only up to its NUL (vector reads: in aligned blocks holding a unit of it).
std::size_t find_pair_or_end(const unit* text, std::size_t from, unit first, unit second,
                             instruction_set set) noexcept;

}  // namespace corvale

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "replace/two_way_search.hpp"
#include "simd/instruction_sets.hpp"
#include "text/unit.hpp"

namespace corvale::replacement {

// A find word, prepared once for the searches of one replacement.
struct search_word {
    // Longer words are never passed over (see below): their candidates are
    // rare, and telling whether they overlap themselves takes time of the
    // square of their length.
    static constexpr std::size_t max_passed_over = 64;

    search_word(std::u16string_view word, std::size_t with_length) noexcept;

    std::u16string_view units;
    // The room the output needs after a segment for the occurrence that
    // follows it, whichever way it is written: the longer of find and with.
    std::size_t occurrence_room;
    // Whether a search may pass over an occurrence that is not a whole word
    // as if it were none, leaving it to be copied with the text around it.
    // The replacement moves past every occurrence, whole word or not, so a
    // search that passed over one could find another that overlaps it:
    // only a word that cannot overlap itself (no start of it is also its
    // end: `e`, `index`, but not `abab`) is passed over.
    bool passed_over;
    two_way_factorization factors;
};

// The next occurrence of `find` (exact, unit for unit) at or after `from`,
// found while copying the text read on the way, so that a replacement reads
// its text once.
struct search_and_copy {
    std::size_t at;      // the occurrence, or the NUL's position
    bool occurrence;
    std::size_t copied;  // units from `from` on now also at copy_to (some may lie past `at`)
};

// Copies at most `copy_limit` units to `copy_to`, the room left in the
// output. An empty `find` occurs nowhere: the search runs to the NUL. Where
// `find.passed_over`, occurrences that are not whole words are passed over
// as long as the output has room for them (the replacement makes room before
// each occurrence, and must grow at the same ones as when none is passed
// over). Vector searches read the text in aligned blocks that hold a unit of
// it, never past the block of the NUL.
search_and_copy find_copying(const unit* text, std::size_t from, const search_word& find, unit* copy_to,
                             std::size_t copy_limit, instruction_set set) noexcept;

// Copies `count` units (the blocks do not overlap) with the set's vector
// loop: the C library's copy slows down tenfold on some processors when the
// destination lies a few bytes past the source modulo 4096, where a host's
// page-aligned text and a fresh block of the output often lie.
void copy_text(unit* to, const unit* from, std::size_t count, instruction_set set) noexcept;

}  // namespace corvale::replacement

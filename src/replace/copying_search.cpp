// SPDX-License-Identifier: MIT
// The search for occurrences: a vector compare of two units of `find` (its
// first and its last, or its only one) over blocks of the text, candidates
// with an ASCII word unit beside them dropped by vector compares too, the
// rest compared where both stand, and each block copied to the output on the
// way while there is room for it. Candidates that keep failing late hand the
// rest of the search over to the Two-Way search, which stays linear. Each
// instruction set's build of it (copying_search.inl) is compiled in the
// set's file; here the registry picks one.

#include "replace/copying_search.hpp"

#include <algorithm>

#include "simd/instruction_set_registry.hpp"
#include "simd/skippers.hpp"

namespace corvale::replacement {

namespace {

bool overlaps_itself(std::u16string_view word) noexcept
{
    for (std::size_t length = 1; length < word.size(); ++length)
        if (word.substr(0, length) == word.substr(word.size() - length)) return true;
    return false;
}

}  // namespace

search_word::search_word(std::u16string_view word, std::size_t with_length) noexcept
    : units(word), occurrence_room(std::max(word.size(), with_length)),
      passed_over(!word.empty() && word.size() <= max_passed_over && !overlaps_itself(word)),
      factors(factorize(word))
{
}

search_and_copy find_copying(const unit* text, std::size_t from, const search_word& find, unit* copy_to,
                             std::size_t copy_limit, instruction_set set) noexcept
{
    if (!units_aligned(text) || !supports(set)) set = instruction_set::portable;
    return with_instruction_set(set, [&]<class Set>() {
        return Set::search::find_copying(text, from, find, copy_to, copy_limit);
    });
}

void copy_text(unit* to, const unit* from, std::size_t count, instruction_set set) noexcept
{
    if (!supports(set)) set = instruction_set::portable;
    with_instruction_set(set, [&]<class Set>() { Set::search::copy(to, from, count); });
}

}  // namespace corvale::replacement

// SPDX-License-Identifier: MIT
#pragma once

// What every build of replace's search shares (copying_search.inl, compiled
// per instruction set in the set's file): the candidates checked one by one,
// the hand-over to the Two-Way search, and the search one unit at a time,
// which is the portable set's search and every vector search's tail.

#include <algorithm>
#include <cstddef>

#include "replace/copying_search.hpp"
#include "replace/two_way_search.hpp"
#include "text/match.hpp"
#include "text/unit.hpp"
#include "text/word_chars.hpp"

namespace corvale::replacement {

enum class verdict { none, occurrence, hand_over };

// Candidates compared one by one from their first unit, counting the units
// that matched in vain (and those of occurrences passed over): once they
// outnumber twice the units the search has moved on (and four words), the
// word is one whose candidates fail late, and the Two-Way search takes over.
class candidate_checks {
public:
    candidate_checks(const search_word& find, std::size_t from, std::size_t copy_limit) noexcept
        : find_(find), from_(from),
          pass_over_until_(find.passed_over && copy_limit > find.occurrence_room
                               ? from + (copy_limit - find.occurrence_room)
                               : from)
    {
    }

    // Occurrences from here on are found whether whole words or not: the
    // output has no room left for them without growing.
    std::size_t pass_over_until() const noexcept { return pass_over_until_; }

    verdict at(const unit* text, std::size_t p) noexcept
    {
        const std::size_t n = find_.units.size();
        if (n == 0) return verdict::none;
        std::size_t matched = 0;
        while (matched < n && text[p + matched] == find_.units[matched]) ++matched;
        if (matched == n && (p >= pass_over_until_ || (left_boundary(text, p) && right_boundary(text, p, n))))
            return verdict::occurrence;
        wasted_ += matched;
        return wasted_ > 2 * (p - from_) + 4 * n ? verdict::hand_over : verdict::none;
    }

    search_and_copy handed_over(const unit* text, std::size_t p, std::size_t copied,
                                unit_finder find_unit) const noexcept
    {
        const two_way_result found =
            two_way_search(text, p, find_.units, find_.factors, pass_over_until_, find_unit);
        return {found.at, found.found, copied};
    }

private:
    const search_word& find_;
    std::size_t from_;
    std::size_t pass_over_until_;
    std::size_t wasted_ = 0;
};

inline std::size_t unit_or_nul(const unit* text, std::size_t from, unit key) noexcept
{
    while (text[from] != key && text[from] != nul) ++from;
    return from;
}

// One unit at a time from p, copying each unit passed while there is room.
inline search_and_copy one_at_a_time(const unit* text, std::size_t from, std::size_t p, candidate_checks& checks,
                                     unit* copy_to, std::size_t copy_limit, std::size_t copied,
                                     unit_finder find_unit = unit_or_nul) noexcept
{
    for (; text[p] != nul; ++p) {
        switch (checks.at(text, p)) {
        case verdict::occurrence: return {p, true, copied};
        case verdict::hand_over: return checks.handed_over(text, p, copied, find_unit);
        case verdict::none: break;
        }
        if (copied == p - from && copied < copy_limit) copy_to[copied++] = text[p];
    }
    return {p, false, copied};
}

// The portable set's search and copy (see instruction_set_registry.hpp).
struct portable_search {
    static search_and_copy find_copying(const unit* text, std::size_t from, const search_word& find,
                                        unit* copy_to, std::size_t copy_limit) noexcept
    {
        candidate_checks checks(find, from, copy_limit);
        return one_at_a_time(text, from, from, checks, copy_to, copy_limit, 0);
    }
    static void copy(unit* to, const unit* from, std::size_t count) noexcept { std::copy_n(from, count, to); }
};

}  // namespace corvale::replacement

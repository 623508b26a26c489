// SPDX-License-Identifier: MIT
// The straightforward walk: every keyword row and every transition row tried
// at every unit of the folded copy, exactly as the rows read. It is kept as
// the reference that the tests and fuzzers hold the fast walk to.

#include "scanners/visual_basic.hpp"

#include <cstddef>

#include "scanners/reference_walk.hpp"
#include "text/match.hpp"

namespace corvale::visual_basic::reference {

namespace {

// The first keyword row making a whole-word match at p, or null.
const keyword_row* find_keyword(const unit* text, std::size_t p) noexcept
{
    for (const keyword_row* row = keywords; row->keyword != nullptr; ++row) {
        if (whole_word_matches(text, p, row->keyword, static_cast<std::size_t>(row->length)))
            return row;
    }
    return nullptr;
}

}  // namespace

bool walk(const unit* folded, result_list& results) noexcept
{
    std::int32_t state = code;
    bool after_closer = false;

    return walk_units(folded, [&](walk_position& at) {
        if (state == code) {
            if (const keyword_row* keyword = find_keyword(folded, at.p)) {
                if (!after_closer && !keyword->closing && !results.append(at.reported_line()))
                    return false;
                after_closer = keyword->closing;
            }
        }

        const transition_row* row =
            find_transition(transitions, state, folded, at.p, [&](const transition_row& candidate) {
                return !candidate.whole_word ||
                       whole_word_matches(folded, at.p, candidate.token,
                                          static_cast<std::size_t>(candidate.length));
            });
        if (row != nullptr) take_transition(*row, state, at);
        return true;
    });
}

}  // namespace corvale::visual_basic::reference

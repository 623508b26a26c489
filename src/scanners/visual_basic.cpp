#include "scanners/visual_basic.hpp"

#include <cstddef>

#include "text/match.hpp"

namespace corvale::visual_basic {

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
    std::uint32_t line = 1;  // wraps rather than overflows on texts of 2^32 lines
    std::int32_t state = code;
    bool after_closer = false;

    for (std::size_t p = 0; folded[p] != nul; ++p) {
        if (folded[p] == lf) ++line;

        if (state == code) {
            if (const keyword_row* keyword = find_keyword(folded, p)) {
                if (!after_closer && !keyword->closing &&
                    !results.append(static_cast<std::int32_t>(line)))
                    return false;
                after_closer = keyword->closing;
            }
        }

        const transition_row* row =
            find_transition(transitions, state, folded, p, [&](const transition_row& candidate) {
                return !candidate.whole_word ||
                       whole_word_matches(folded, p, candidate.token,
                                          static_cast<std::size_t>(candidate.length));
            });
        if (row != nullptr) {
            state = row->to;
            p += static_cast<std::size_t>(row->length) - 1;
        }
    }
    return true;
}

}  // namespace corvale::visual_basic

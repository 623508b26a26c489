// The walk over the text as the host passed it, folding each unit as it is
// read, so that a scan needs no memory beyond the result list. It visits only
// the positions its skipper stops at: wherever a keyword or a row leaving the
// current state may begin (see `stops`). At every other position the rows
// would find nothing, so the walk there only counts LFs, which the skipper
// does for it.

#include "scanners/visual_basic.hpp"

#include <cstddef>

#include "scanners/skipping_walk.hpp"
#include "text/fold.hpp"
#include "text/match.hpp"

namespace corvale::visual_basic {

namespace {

// The walk, for any skipper (see skipping_walk.hpp).
struct skipping {
    template <class Skipper>
    static bool run(const unit* text, result_list& results) noexcept
    {
        Skipper skipper(text);
        std::int32_t state = code;
        bool after_closer = false;
        std::uint32_t lfs_stepped_over = 0;  // inside tokens taken: the walk never counts them

        // The first position is always visited: a skipper reads the unit before
        // a position, and there is none before the first.
        for (std::size_t p = 0; text[p] != nul; p = skipper.next(p + 1, state)) {
            const unit u = fold(text[p]);

            // Keywords before transitions, and only in code.
            if (state == code) {
                const std::uint8_t keyword = keyword_index.find(0, u, [&](std::uint8_t i) {
                    return whole_word_rest_matches_folding(text, p, keywords[i].keyword,
                                                           static_cast<std::size_t>(keywords[i].length));
                });
                if (keyword != keyword_index.none) {
                    const bool closing = keywords[keyword].closing;
                    if (!after_closer && !closing) {
                        // wraps rather than overflows on texts of 2^32 lines
                        const std::uint32_t line = skipper.line_at(p) - lfs_stepped_over;
                        if (!results.append(static_cast<std::int32_t>(line))) return false;
                    }
                    after_closer = closing;
                }
            }

            const std::uint8_t taken =
                transition_index.find(static_cast<std::size_t>(state), u, [&](std::uint8_t i) {
                    const transition_row& row = transitions[i];
                    const auto length = static_cast<std::size_t>(row.length);
                    return row.whole_word ? whole_word_rest_matches_folding(text, p, row.token, length)
                                          : rest_matches_folding(text, p, row.token, length);
                });
            if (taken != transition_index.none) {
                state = transitions[taken].to;
                p += static_cast<std::size_t>(transitions[taken].length) - 1;
                lfs_stepped_over += transition_lfs[taken];
            }
        }
        return true;
    }

};

}  // namespace

bool walk_with(const unit* text, result_list& results, instruction_set set) noexcept
{
    return skipping_walk<skipping, stops>::with(text, results, set);
}

bool walk(const unit* text, result_list& results) noexcept
{
    return walk_with(text, results, widest_instruction_set());
}

}  // namespace corvale::visual_basic

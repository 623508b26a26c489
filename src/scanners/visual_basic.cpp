// The walk over the text as the host passed it, folding each unit as it is
// read, so that a scan needs no memory beyond the result list. It visits only
// the positions where a keyword or a row leaving the current state may begin
// (see `stops`). At every other position the rows would find nothing, so the
// walk there only counts LFs.
//
// One unit at a time, a skipper finds those positions. With a vector
// instruction set, the walk reads the text a group of units at a time and
// follows strings and comments from the group's masks of quotation marks and
// LFs (see masked_states.hpp): it visits only the possible keywords and
// comment openers in code.

#include "scanners/visual_basic.hpp"

#include <bit>
#include <cstddef>

#include "scanners/masked_states.hpp"
#include "scanners/skipping_walk.hpp"
#include "scanners/unrolled_rows.hpp"
#include "text/fold.hpp"
#include "text/match.hpp"

namespace corvale::visual_basic {

namespace {

inline constexpr masked_states masked = find_masked_states(
    transitions, [](unit u) { return u < 0x80 && keyword_index.first[0][u] != keyword_index.none; });

// The rules at one position: the state they keep and the step that changes it.
class rules {
public:
    explicit rules(result_list& results) noexcept : results_(results) {}

    std::int32_t state() const noexcept { return state_; }
    void enter(std::int32_t state) noexcept { state_ = state; }

    // At p: the keyword rows (in code), then the transition rows. Moves p to
    // the last unit of the token a row took. `line_at(p)` counts the LFs up
    // to p, as a skipper does. False when the list could not grow.
    template <class LineAt>
    bool visit(const unit* text, std::size_t& p, LineAt line_at) noexcept
    {
        const unit u = fold(text[p]);

        // Keywords before transitions, and only in code.
        if (state_ == code) {
            const std::uint8_t keyword = first_matching_row<keywords, every_row>(text, p, u);
            if (keyword != no_row) {
                const bool closing = keywords[keyword].closing;
                if (!after_closer_ && !closing) {
                    // wraps rather than overflows on texts of 2^32 lines
                    const std::uint32_t line = line_at(p) - lfs_stepped_over_;
                    if (!results_.append(static_cast<std::int32_t>(line))) return false;
                }
                after_closer_ = closing;
            }
        }

        // In code, where the walk visits most, the rows are tried unrolled.
        const std::uint8_t taken =
            state_ == code ? first_matching_row<transitions, rows_leaving<code>>(text, p, u)
                           : transition_index.find(static_cast<std::size_t>(state_), u, [&](std::uint8_t i) {
                                 const transition_row& row = transitions[i];
                                 const auto length = static_cast<std::size_t>(row.length);
                                 return row.whole_word ? whole_word_rest_matches_folding(text, p, row.token, length)
                                                       : rest_matches_folding(text, p, row.token, length);
                             });
        if (taken != no_row) {
            state_ = transitions[taken].to;
            p += static_cast<std::size_t>(transitions[taken].length) - 1;
            lfs_stepped_over_ += transition_lfs[taken];
        }
        return true;
    }

private:
    result_list& results_;
    std::int32_t state_ = code;
    bool after_closer_ = false;
    std::uint32_t lfs_stepped_over_ = 0;  // inside tokens taken: the walk never counts them
};

// What the walk over groups reads from one group.
struct group_masks {
    std::uint64_t lfs;
    std::uint64_t code_stops;  // where a row or keyword may begin in code
    std::uint64_t toggles;
    std::uint64_t ends;  // the NUL, and lanes past it
};

// The walk over whole groups read with the instruction set `Isa`.
template <class Isa>
class group_walker {
public:
    group_walker(const unit* text, result_list& results) noexcept : text_(text), rules_(results) {}

    bool run() noexcept
    {
        auto [group, first] = first_group_of(text_);
        // The text's first group: its lanes before the text are not the
        // text's, and its first unit is always visited, since the masks
        // cannot tell whether a word may begin there.
        std::size_t lane = first;
        std::size_t position = 0 - first;  // of the group's lane 0, in the text
        typename Isa::loaded g;
        Isa::load(text_, group, g);
        bool ended = false;
        if (!walk_group<true>(g, state_stops(g) | std::uint64_t{1} << first, position, lane, ended)) return false;
        while (!ended) {
            group += group_bytes;
            position += group_units;
            std::uint64_t stops_here = 0;
            if (lane == 0) {
                stops_here = skip_quiet_groups(group, position, g);
            } else {
                Isa::load(text_, group, g);
                stops_here = state_stops(g);
            }
            if (!walk_group<false>(g, stops_here, position, lane, ended)) return false;
        }
        return true;
    }

private:
    // Moves on from `group` to the first group holding a stop of the current
    // state, counting the LFs of those before it; loads it into `g` and
    // returns its stops.
    std::uint64_t skip_quiet_groups(std::uintptr_t& group, std::size_t& position, typename Isa::loaded& g) noexcept
    {
        const std::int32_t state = rules_.state();
        if (state == code) return skip_quiet_groups<code>(group, position, g);
        if (state == masked.toggled) return skip_quiet_groups<masked.toggled>(group, position, g);
        return skip_quiet_groups<masked.line>(group, position, g);
    }

    // The same for a state known here, so that the loop tests nothing else.
    template <std::int32_t State>
    std::uint64_t skip_quiet_groups(std::uintptr_t& group, std::size_t& position, typename Isa::loaded& g) noexcept
    {
        for (;; group += group_bytes, position += group_units) {
            Isa::load(text_, group, g);
            const std::uint64_t found = Isa::template stops<stops, State>(g);
            if (found != 0) return found;
            lines_before_ += count_bits(Isa::lfs(g));
        }
    }

    // The group `g` at text position `position`, holding `state_stops` (the
    // stops of the current state), from `lane` on. `lane` comes out where
    // the walk goes on, counted from the next group (past it when a token
    // spans groups).
    template <bool First>
    bool walk_group(const typename Isa::loaded& g, std::uint64_t state_stops, std::size_t position,
                    std::size_t& lane, bool& ended) noexcept
    {
        const std::uint64_t text_lanes = First ? ~std::uint64_t{0} << lane : ~std::uint64_t{0};
        const std::uint64_t lfs = Isa::lfs(g) & text_lanes;
        if (lane < group_units) {
            if ((state_stops & (~std::uint64_t{0} << lane)) != 0) {
                const group_masks masks{lfs, rules_.state() == code ? state_stops : Isa::template stops<stops, code>(g),
                                        Isa::template holding<masked.toggle>(g),
                                        Isa::template holding<nul>(g) & text_lanes};
                if (!walk_lanes(masks, position, lane, ended)) return false;
                if (ended) return true;
            } else {
                lane = group_units;
            }
        }
        lines_before_ += count_bits(lfs);
        lane -= group_units;
        return true;
    }

    std::uint64_t state_stops(const typename Isa::loaded& g) const noexcept
    {
        const std::int32_t state = rules_.state();
        if (state == code) return Isa::template stops<stops, code>(g);
        if (state == masked.toggled) return Isa::template stops<stops, masked.toggled>(g);
        return Isa::template stops<stops, masked.line>(g);
    }

    // From `lane` of the group at text position `group` to its end: the line
    // state to its LF, the toggled state by its toggles, and every other stop
    // in code visited. `lane` comes out at least group_units: where the walk
    // goes on, counted from this group. `ended` when the group holds the NUL.
    bool walk_lanes(const group_masks& m, std::size_t group, std::size_t& lane, bool& ended) noexcept
    {
        const auto line_at = [&](std::size_t p) {
            const std::uint64_t up_to_p = ~std::uint64_t{0} >> (group_units - 1 - (p - group));
            return lines_before_ + count_bits(m.lfs & up_to_p);
        };
        while (lane < group_units) {
            // The lanes from `lane` up to the NUL, if the group holds it.
            // (Lanes past the NUL hold whatever memory did: only the count of
            // trailing zeros, which memory checkers follow, looks at them.)
            const std::uint64_t from = ~std::uint64_t{0} << lane;
            const auto end = static_cast<std::size_t>(std::countr_zero(m.ends & from));
            ended = end != group_units;
            const std::uint64_t live = ended ? from & ((std::uint64_t{1} << end) - 1) : from;

            if (rules_.state() == masked.line) {
                const std::uint64_t lf_lanes = m.lfs & live;
                if (lf_lanes == 0) {
                    lane = group_units;
                    return true;
                }
                lane = static_cast<std::size_t>(std::countr_zero(lf_lanes)) + 1;
                rules_.enter(code);
                continue;
            }

            const bool toggled = rules_.state() == masked.toggled;
            const std::uint64_t toggles = m.toggles & live;
            const std::uint64_t inside = toggled ? ~Isa::prefix_xor(toggles) : Isa::prefix_xor(toggles);
            std::uint64_t visits = (m.code_stops & ~m.toggles) & live & ~inside;
            // Visits, all in code, up to the first that takes a token: the
            // lanes after it are seen anew.
            bool took = false;
            for (; visits != 0; visits &= visits - 1) {
                const auto at = static_cast<std::size_t>(std::countr_zero(visits));
                std::size_t p = group + at;
                rules_.enter(code);
                if (!rules_.visit(text_, p, line_at)) return false;
                if (rules_.state() != code || p != group + at) {
                    lane = p + 1 - group;
                    took = true;
                    break;
                }
            }
            if (!took) {
                // No token taken: the toggles decide the state at the group's end.
                const bool toggled_at_end = toggled != ((count_bits(toggles) & 1U) != 0);
                rules_.enter(toggled_at_end ? masked.toggled : code);
                lane = group_units;
            }
        }
        return true;
    }

    const unit* text_;
    rules rules_;
    std::uint32_t lines_before_ = 1;  // 1 + the LFs before the group; wraps on 2^32 lines
};

// The walk, for any skipper (see skipping_walk.hpp).
struct skipping {
    template <class Skipper>
    static bool run(const unit* text, result_list& results) noexcept
    {
        if constexpr (counts_groups<Skipper> && masked.usable) {
            // The walk loads the groups itself, with the skipper's instruction set.
            return group_walker<typename Skipper::isa>(text, results).run();
        } else {
            Skipper skipper(text);
            rules walk(results);
            const auto line_at = [&](std::size_t p) { return skipper.line_at(p); };
            // The first position is always visited: a skipper reads the unit
            // before a position, and there is none before the first.
            for (std::size_t p = 0; text[p] != nul; p = skipper.next(p + 1, walk.state()))
                if (!walk.visit(text, p, line_at)) return false;
            return true;
        }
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

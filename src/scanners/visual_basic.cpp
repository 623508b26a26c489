// SPDX-License-Identifier: MIT
// The walk over the text as the host passed it, folding each unit as it is
// read, so that a scan needs no memory beyond the result list. It visits only
// the positions where a keyword or a row leaving the current state may begin
// (see `stops`). At every other position the rows would find nothing, so the
// walk there only counts LFs.
//
// One unit at a time, a skipper finds those positions. With a vector
// instruction set, the walk reads the text a group of units at a time and
// follows strings and comments from the group's masks of quotation marks,
// comment openers and LFs (see state_shapes.hpp): it visits only the
// possible keywords in code, and the comment openers the masks cannot
// decide. It lists the visits of many groups before making them (see
// group_walker).

#include "scanners/visual_basic.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

#include "derived/state_shapes.hpp"
#include "simd/skipping_walk.hpp"
#include "derived/unrolled_rows.hpp"
#include "simd/bits.hpp"
#include "text/fold.hpp"
#include "text/match.hpp"

namespace corvale::visual_basic {

namespace {

inline constexpr masked_states masked = find_masked_states(
    transitions, [](unit u) { return u < 0x80 && keyword_index.first[0][u] != keyword_index.none; });

// The lexical state and the transition rows that change it.
class lexer {
public:
    std::int32_t state() const noexcept { return state_; }
    void enter(std::int32_t state) noexcept { state_ = state; }

    // What the rows taken so far add to a skipper's line count: less the LFs
    // inside their tokens, which the skipper counts and the reference walk
    // steps over (wraps like the count itself).
    std::uint32_t line_adjustment() const noexcept { return line_adjustment_; }

    // The first row leaving the current state that applies at p, whose unit,
    // folded, is `u`: takes it and moves p past its token. False when none
    // applies.
    bool take_row(const unit* text, std::size_t& p, unit u) noexcept
    {
        // In code, where the walk visits most, the rows are tried unrolled.
        const std::uint8_t taken =
            state_ == code ? first_matching_row<transitions, rows_leaving<code>>(text, p, u)
                           : transition_index.find(static_cast<std::size_t>(state_), u, [&](std::uint8_t i) {
                                 const transition_row& row = transitions[i];
                                 const auto length = static_cast<std::size_t>(row.length);
                                 return row.whole_word ? whole_word_rest_matches_folding(text, p, row.token, length)
                                                       : rest_matches_folding(text, p, row.token, length);
                             });
        if (taken == no_row) return false;
        state_ = transitions[taken].to;
        p += static_cast<std::size_t>(transitions[taken].length);
        line_adjustment_ -= transition_lfs[taken];
        return true;
    }

private:
    std::int32_t state_ = code;
    std::uint32_t line_adjustment_ = 0;
};

// The keyword rows, in code: the procedures they report.
class procedure_finder {
public:
    explicit procedure_finder(result_list& results) noexcept : results_(results) {}

    // At p, whose unit, folded, is `u`: reports a procedure keyword's line,
    // which `line_of()` gives, unless an `end` came before it. False when the
    // list could not grow.
    template <class LineOf>
    bool look_at(const unit* text, std::size_t p, unit u, LineOf line_of) noexcept
    {
        const std::uint8_t keyword = first_matching_row<keywords, every_row>(text, p, u);
        if (keyword == no_row) return true;
        const bool closing = keywords[keyword].closing;
        if (!after_closer_ && !closing && !results_.append(static_cast<std::int32_t>(line_of()))) return false;
        after_closer_ = closing;
        return true;
    }

private:
    result_list& results_;
    bool after_closer_ = false;
};

// At p: the keyword rows (in code), then the transition rows, as the
// reference walk tries them. Moves p past the token a row took. `line_at(p)`
// counts the LFs up to p, as a skipper does. False when the list could not
// grow.
template <class LineAt>
bool visit(lexer& lexer, procedure_finder& finder, const unit* text, std::size_t& p, LineAt line_at) noexcept
{
    const unit u = fold(text[p]);
    // Keywords before transitions, and only in code.
    if (lexer.state() == code &&
        !finder.look_at(text, p, u, [&] { return line_at(p) + lexer.line_adjustment(); }))
        return false;
    lexer.take_row(text, p, u);
    return true;
}

// A group's masks in the state it starts in: the count of toggles flipped
// in a string, the line state open from its first lane in the line state.
struct group_start {
    std::uint64_t in_string = 0;
    std::uint64_t in_line_state = 0;
};

inline constexpr auto group_starts = [] {
    std::array<group_start, states> starts{};
    starts[static_cast<std::size_t>(masked.toggled)].in_string = ~std::uint64_t{0};
    starts[static_cast<std::size_t>(masked.line)].in_line_state = ~std::uint64_t{0};
    return starts;
}();

// The state after a group's last lane, by what it is: of the line state
// (4), an LF (2), inside a string (1).
inline constexpr auto group_ends = [] {
    std::array<std::int32_t, 8> ends{};
    for (std::size_t last = 0; last < ends.size(); ++last) {
        if ((last & 4) != 0)
            ends[last] = (last & 2) != 0 ? code : masked.line;
        else
            ends[last] = (last & 1) != 0 ? masked.toggled : code;
    }
    return ends;
}();

// Where the line state's word stands in the group `g` with both units around
// it in the group and ASCII units that are no word units.
template <class Isa, std::size_t... K>
std::uint64_t line_word_lanes(const typename Isa::loaded& g, std::index_sequence<K...>) noexcept
{
    std::uint64_t holding[sizeof...(K)];
    std::uint64_t words = 0;
    std::uint64_t unknown = 0;
    Isa::template classify_units<masked.line_word[K]...>(g, holding, words, unknown);
    const std::uint64_t boundaries = ~(words | unknown);
    return ((holding[K] >> K) & ...) & boundaries << 1 & boundaries >> sizeof...(K);
}

// Where the line state's openers stand in the group `g`, as far as the masks
// show (see masked_states): its one-unit opener, and its word (see
// line_word_lanes), looked for only where `code_stops` (the group's stops in
// code, in the lanes to look at) hold its first unit.
template <class Isa>
std::uint64_t line_opener_lanes(const typename Isa::loaded& g, std::uint64_t code_stops) noexcept
{
    std::uint64_t lanes = 0;
    if constexpr (masked.line_opener != 0) lanes = Isa::template holding<masked.line_opener>(g);
    if constexpr (masked.line_word_length != 0) {
        // (The first unit is a small letter: its capital too.)
        constexpr unit first_unit = masked.line_word[0];
        const std::uint64_t firsts =
            Isa::template holding<first_unit>(g) | Isa::template holding<static_cast<unit>(first_unit - 0x20)>(g);
        if ((firsts & code_stops) != 0)
            lanes |= line_word_lanes<Isa>(g, std::make_index_sequence<masked.line_word_length>{});
    }
    return lanes;
}

// The walk over whole groups read with the instruction set `Isa`, in rounds:
// it classifies group after group, following strings and comments from the
// masks and listing the groups with positions to visit, and then visits
// those positions. Only a visit that takes a token changes the state, and
// with it what the groups after it hold: the walk then classifies again from
// the end of that token. So the loop over the visits runs once per list, not
// once per group.
template <class Isa>
class group_walker {
public:
    group_walker(const unit* text, result_list& results) noexcept
        : text_(text), first_(first_group_of(text)), finder_(results)
    {
    }

    bool run() noexcept
    {
        at_ = {first_.group, 0 - first_.lane, first_.lane};  // lane 0 of the text's first group lies before the text
        // How many visits to list before visiting: after a visit took a
        // token, what was listed after it is classified again, so the list
        // is kept short while visits take tokens, and grows while none do.
        std::size_t limit = batch;
        for (;;) {
            if constexpr (other_states)
                if (!followed_by_masks(lexer_.state()) && !visit_to_masked_state()) return true;
            std::size_t count = 0;
            std::size_t listed = 0;
            std::int32_t state = lexer_.state();
            bool ended = false;
            round_position_ = at_.position;
            // The round's first group may be the text's first, or be read
            // from a lane past 0; the groups after it are read whole.
            typename Isa::loaded g;
            Isa::load(text_, at_.group, g);
            ended = classify<false>(g, state, count, listed);
            next_group();
            while (!ended && count < limit && at_.position - round_position_ < max_round_units) {
                ended = Isa::load_past_first(at_.group, g) ? classify<false>(g, state, count, listed)
                                                           : classify<true>(g, state, count, listed);
                next_group();
            }

            // The visits of the listed groups in one loop: the group after
            // one whose visits are made is taken up without a branch on it
            // (how many visits a group holds is for the text to say).
            bool took = false;
            std::size_t i = 0;
            std::uint64_t visits = groups_[0].visits;
            for (std::size_t n = 0; n < count; ++n) {
                const listed_group& entry = groups_[i];
                const std::uint64_t bit = visits & (0 - visits);
                const std::size_t position =
                    round_position_ + entry.offset + static_cast<std::size_t>(std::countr_zero(visits));
                const std::uint32_t line = entry.lines_before + count_bits(entry.lfs & (bit ^ (bit - 1)));
                std::size_t p = position;
                lexer_.enter(code);
                if (!visit(lexer_, finder_, text_, p, [&](std::size_t) { return line; })) return false;
                if (p != position) {
                    restart_after(position, line, p);
                    took = true;
                    break;
                }
                visits ^= bit;
                const bool made = visits == 0;
                i += made;
                visits = select_without_branch(made, groups_[i].visits, visits);
            }
            if (took) {
                limit = min_batch;
                continue;
            }
            if (ended) return true;
            limit = limit * 2 < batch ? limit * 2 : batch;
            lexer_.enter(state);
        }
    }

private:
    // Where the walk reads: a group's address, the text position of its
    // lane 0, and a lane from which on it reads.
    struct where {
        std::uintptr_t group;
        std::size_t position;
        std::size_t lane;
    };

    // A group with positions to visit: its lane 0 from the round's first
    // position, 1 + the LFs before it, and its masks of visits and LFs.
    struct listed_group {
        std::uint32_t offset;
        std::uint32_t lines_before;
        std::uint64_t visits;
        std::uint64_t lfs;
    };

    // After the visit at `position` (on `line`) took a token that ends before p:
    // the walk goes on after it, from its group or the next (a token is
    // shorter than a group), with the LFs before that group counted again
    // from the visit's line.
    void restart_after(std::size_t position, std::uint32_t line, std::size_t p) noexcept
    {
        const std::size_t lane = (position + first_.lane) % group_units;  // lane 0 lies at -first_.lane
        const std::size_t group_position = position - lane;
        at_ = {reinterpret_cast<std::uintptr_t>(text_) + group_position * sizeof(unit), group_position,
               p - group_position};
        typename Isa::loaded g;
        Isa::load(text_, at_.group, g);
        const std::uint64_t lfs = Isa::lfs(g) & text_lanes();
        const std::uint64_t up_to_visit = ~std::uint64_t{0} >> (group_units - 1 - lane);
        lines_before_ = line - count_bits(lfs & up_to_visit);
        if (at_.lane >= group_units) {
            lines_before_ += count_bits(lfs);
            at_.group += group_bytes;
            at_.position += group_units;
            at_.lane -= group_units;
        }
    }

    static constexpr bool followed_by_masks(std::int32_t state) noexcept
    {
        return state == code || state == masked.toggled || state == masked.line;
    }

    // Whether the rows name a state the masks do not follow.
    static constexpr bool other_states = [] {
        for (const transition_row& row : transitions)
            if (row.token != nullptr && !(followed_by_masks(row.from) && followed_by_masks(row.to))) return true;
        return false;
    }();

    // In a state the masks do not follow (see masked_states): visits its
    // stops from `at_` on, group after group, until a row leads to a state
    // they follow, and goes on after that row's token. False when the text
    // ends first.
    bool visit_to_masked_state() noexcept
    {
        for (;;) {
            typename Isa::loaded g;
            Isa::load(text_, at_.group, g);
            const std::uint64_t from = ~std::uint64_t{0} << at_.lane;
            const auto end = static_cast<std::size_t>(std::countr_zero(Isa::template holding<nul>(g) & from));
            const std::uint64_t live = end != group_units ? from & ((std::uint64_t{1} << end) - 1) : from;
            const std::uint64_t lfs = Isa::lfs(g) & text_lanes();
            bool took = false;
            for (std::uint64_t visits = stops_in_state<Isa, stops>(g, lexer_.state()) & live;
                 visits != 0 && !took; visits &= visits - 1) {
                const auto lane = static_cast<std::size_t>(std::countr_zero(visits));
                const std::size_t position = at_.position + lane;
                std::size_t p = position;
                took = lexer_.take_row(text_, p, fold(text_[p]));
                const std::uint64_t up_to_visit = ~std::uint64_t{0} >> (group_units - 1 - lane);
                if (took) restart_after(position, lines_before_ + count_bits(lfs & up_to_visit), p);
            }
            if (took) {
                if (followed_by_masks(lexer_.state())) return true;
                continue;
            }
            if (end != group_units) return false;
            lines_before_ += count_bits(lfs);
            next_group();
        }
    }

    static constexpr std::size_t batch = 32;  // a round ends once its listed groups hold this many visits
    static constexpr std::size_t min_batch = 4;
    // A round's offsets fit 32 bits.
    static constexpr std::size_t max_round_units = std::size_t{1} << 31;

    // The lanes of the group at `at_` that are the text's: in its first
    // group, those from its first unit on.
    std::uint64_t text_lanes() const noexcept
    {
        return at_.group == first_.group ? ~std::uint64_t{0} << first_.lane : ~std::uint64_t{0};
    }

    void next_group() noexcept
    {
        at_.group += group_bytes;
        at_.position += group_units;
        at_.lane = 0;
    }

    // The group `g` at `at_`, from `at_.lane` on, in `state` there: lists it
    // after the first `listed` if it has visits, adds their number to
    // `count`, moves `state` on to the group's end (the state no visit
    // changes) and counts the group's LFs. True when the group holds the NUL.
    // `Whole`: the group lies past the text's first, is read from lane 0 and
    // holds no NUL, so that every lane is live.
    template <bool Whole>
    bool classify(const typename Isa::loaded& g, std::int32_t& state, std::size_t& count, std::size_t& listed) noexcept
    {
        bool ended = false;
        std::uint64_t live = ~std::uint64_t{0};
        std::uint64_t lfs = Isa::lfs(g);
        std::uint64_t first_unit = 0;
        if constexpr (!Whole) {
            // The lanes from `at_.lane` up to the NUL, if the group holds it.
            // (Lanes past the NUL hold whatever memory did: only the count of
            // trailing zeros, which memory checkers follow, looks at them.)
            const std::uint64_t from = ~std::uint64_t{0} << at_.lane;
            const auto end = static_cast<std::size_t>(std::countr_zero(Isa::template holding<nul>(g) & from));
            ended = end != group_units;
            const std::uint64_t before_end = ended ? (std::uint64_t{1} << end) - 1 : ~std::uint64_t{0};
            live = from & before_end;
            lfs &= text_lanes() & before_end;
            // The text's first unit is always visited: the masks cannot tell
            // whether a word may begin there. (Past it, `from` drops it.)
            if (at_.group == first_.group) first_unit = std::uint64_t{1} << first_.lane;
        }
        const std::uint64_t code_stops = (Isa::template stops<stops, code>(g) | first_unit) & live;
        const std::uint64_t toggles = Isa::template holding<masked.toggle>(g);
        const std::uint64_t openers = line_opener_lanes<Isa>(g, code_stops);

        // The strings and the line state: the lanes inside a string are
        // those after an odd count of toggles; the first line opener outside
        // them (or the first lane, in the line state) opens the line state
        // up to the next LF, after which the toggles are counted anew. Only
        // a group with an opener, or in the line state, can hold lanes of it.
        const group_start& start = group_starts[static_cast<std::size_t>(state)];
        std::uint64_t inside = Isa::prefix_xor(toggles & live) ^ start.in_string;
        const std::uint64_t line_state_start = live & (0 - live) & start.in_line_state;
        std::uint64_t lines = 0;  // of the line state, each up to its LF
        if (((openers & live) | line_state_start) != 0 &&
            !follow_lines(openers, lfs, live, start.in_string & 1U, line_state_start, inside, lines))
            follow_lines_one_by_one(openers, lfs, live, line_state_start, inside, lines);
        constexpr std::size_t last = group_units - 1;
        state = group_ends[(lines >> last) << 2 | (lfs >> last) << 1 | inside >> last];

        // The visits, all in code, listed as the group's mask: every group is
        // written and the list moves on past those with visits, so that the
        // classification never branches on whether a group has any (the text
        // decides that group by group, and a processor often guesses wrong).
        const std::uint64_t visits = code_stops & ~toggles & ~inside & ~lines;
        groups_[listed] = {static_cast<std::uint32_t>(at_.position - round_position_), lines_before_, visits, lfs};
        listed += visits != 0;
        count += count_bits(visits);
        lines_before_ += count_bits(lfs);
        return ended;
    }

    // The strings and the line state of a group whose strings all end on
    // the line they open on, as in nearly every text: there the toggles can
    // be counted from each line's start, so the first opener outside a
    // string in each line is found for all lines at once, without a branch
    // on how many the group holds. `inside` comes in as the lanes after an
    // odd count of toggles since the group's start, `string_at_start` as 1
    // when the group starts in a string, and `line_state_start` as the first
    // live lane when it starts in the line state. False when a string goes
    // on past an LF outside the line state: the lines must then be followed
    // one by one.
    //
    // A group of two lines (lane 0 first, `|` the LF; a carry moves to the
    // right): the toggle count is odd at the LF, so the lanes after it are
    // flipped back; the apostrophe inside the string opens nothing, the one
    // after it fills its line through the LF.
    //   text                  s = "it's" ' say "hi|t = 1
    //   toggles               ....1....1.......1........
    //   openers               .......1...1..............
    //   inside (coming in)    ....11111........111111111
    //   runs = ~lfs           11111111111111111111.11111
    //   odd_at_end            ....................1.....
    //   in_line               ....11111........1111.....
    //   open                  ...........1..............
    //   filled                ...........1111111111.....
    //   code: ~(in_line | filled | toggles)
    //                         1111......1..........11111
    static bool follow_lines(std::uint64_t openers, std::uint64_t lfs, std::uint64_t live,
                             std::uint64_t string_at_start, std::uint64_t line_state_start, std::uint64_t& inside,
                             std::uint64_t& lines) noexcept
    {
        const std::uint64_t line_ends = lfs & live;
        // Each run of lanes between LFs: adding a bit at a run's first lane
        // to the runs carries past the run's end, so that the sum differs
        // from the runs in that run and at its end. The toggles counted up
        // to each LF, where odd, are flipped back from the next lane on.
        const std::uint64_t runs = ~line_ends;
        const std::uint64_t odd_at_end = inside & line_ends;
        const std::uint64_t in_line = inside ^ ((runs + (odd_at_end << 1)) ^ runs);
        // The same carry, from the openers outside strings of a run to its
        // end, fills the run from the first of them, through its LF.
        const std::uint64_t open = (openers & live & ~in_line) | line_state_start;
        const std::uint64_t filled = ((runs + open) ^ runs) | open;
        const std::uint64_t before = in_line << 1 | string_at_start;
        if ((before & line_ends & ~filled) != 0) return false;
        inside = in_line;
        lines = filled & live;
        return true;
    }

    // The same for any group, one opener outside a string after the other.
    static void follow_lines_one_by_one(std::uint64_t openers, std::uint64_t lfs, std::uint64_t live,
                                        std::uint64_t line_state_start, std::uint64_t& inside,
                                        std::uint64_t& lines) noexcept
    {
        std::uint64_t open = line_state_start != 0 ? line_state_start : openers & live & ~inside;
        while (open != 0) {
            const std::uint64_t from_opener = ~std::uint64_t{0} << std::countr_zero(open);
            const std::uint64_t closing = lfs & live & from_opener;
            if (closing == 0) {
                lines |= live & from_opener;
                break;
            }
            const std::uint64_t lf = closing & (0 - closing);
            const std::uint64_t through_lf = lf | (lf - 1);
            lines |= from_opener & through_lf;
            // After the LF, inside where the toggles since it are odd:
            // flipped where the count up to it was odd.
            const std::uint64_t after = live & ~through_lf;
            if ((inside & lf) != 0) inside ^= after;
            open = openers & after & ~inside;
        }
    }

    const unit* text_;
    const first_group first_;  // of the text
    lexer lexer_;
    procedure_finder finder_;
    where at_{};
    std::size_t round_position_ = 0;  // of the round's first group's lane 0
    std::uint32_t lines_before_ = 1;  // 1 + the LFs before the group; wraps on 2^32 lines
    // Every group listed has a visit, and a round goes on only while it has
    // fewer than `batch`: a group is written at most at index batch - 1.
    // The loop over the visits reads the entry after the last one listed
    // (and makes none of its visits).
    std::array<listed_group, batch + 1> groups_{};
};

// The walk one unit at a time, with a skipper.
template <class Skipper>
class unit_walker {
public:
    unit_walker(const unit* text, result_list& results) noexcept : text_(text), finder_(results), skipper_(text) {}

    bool run() noexcept
    {
        const auto line_at = [&](std::size_t p) { return skipper_.line_at(p); };
        // The first position is always visited: a skipper reads the unit
        // before a position, and there is none before the first.
        for (std::size_t p = 0; text_[p] != nul;) {
            const std::size_t visited = p;
            if (!visit(lexer_, finder_, text_, p, line_at)) return false;
            p = skipper_.next(p == visited ? p + 1 : p, lexer_.state());
        }
        return true;
    }

private:
    const unit* text_;
    lexer lexer_;
    procedure_finder finder_;
    Skipper skipper_;
};

// The walk, for any skipper (see skipping_walk.hpp).
struct skipping {
    // (Read only where the build carries AVX2 with BMI2: 64-bit x86.)
    [[maybe_unused]] static constexpr bool gathers_bits = false;

    template <class Skipper>
    static bool run(const unit* text, result_list& results) noexcept
    {
        if constexpr (counts_groups<Skipper> && masked.usable) {
            // The walk loads the groups itself, with the skipper's instruction set.
            return group_walker<typename Skipper::isa>(text, results).run();
        } else {
            return unit_walker<Skipper>(text, results).run();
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

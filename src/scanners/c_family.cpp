// SPDX-License-Identifier: MIT
// The walk over the text as the host passed it, folding each unit as it is
// read, so that a scan needs no memory beyond the result list.
//
// One unit at a time, a skipper finds the positions the walk must visit:
// wherever a row leaving the current state may begin, and in code wherever a
// bracket stands (see `stops`). At every other position the reference walk
// would only count an LF, which the skipper does, or, in code, make the unit
// the last significant one, which matters only while that is `)`: then the
// walk looks at the units itself.
//
// With a vector instruction set the walk reads the text a group of 64 units
// at a time: it visits only the positions where a row may begin (see
// `row_stops`), and finds the end of a comment, a directive or a literal with
// escapes from the group's masks without visiting (see `shapes`). That tells
// it which lanes of the group are code that no row took; it then counts the
// brackets of those lanes from the group's masks (see c_family_procedure_finder.hpp).
// Groups of code that hold no stop, about half of a source, go through a
// loop of their own that only counts their brackets and LFs.

#include "scanners/c_family.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "scanners/c_family_procedure_finder.hpp"
#include "derived/state_shapes.hpp"
#include "simd/skipping_walk.hpp"
#include "derived/unrolled_rows.hpp"
#include "text/fold.hpp"
#include "text/match.hpp"
#include "text/word_chars.hpp"

namespace corvale::c_family {

namespace {

// What a unit below 0x80, as it stands in the text, is to the walk in code:
// the first unit of a row (the rows decide), a bracket that begins no row,
// a blank that is not a stop, or anything else.
enum class in_code : std::uint8_t { other, row, bracket, blank };

constexpr std::array<in_code, 0x80> code_units = [] {
    constexpr stop_lookup code_stops{stops[code]};
    std::array<in_code, 0x80> kinds{};
    for (unit u = 1; u < 0x80; ++u) {
        const unit folded = fold(u);
        if (transition_index.first[code][folded] != transition_index.none || transition_index.non_ascii_rows[code])
            kinds[u] = in_code::row;
        else if (folded == u'(' || folded == u')' || folded == u'{' || folded == u'}')
            kinds[u] = in_code::bracket;
        else if (is_blank(folded) && code_stops.rule_of[u] == 0)
            kinds[u] = in_code::blank;
    }
    return kinds;
}();

// The states the group walk follows from masks (see state_shapes.hpp).
constexpr auto shapes = find_state_shapes<states>(transitions);

in_code kind_in_code(unit u) noexcept { return u < 0x80 ? code_units[u] : in_code::other; }

// The lexical state and the rows that change it.
class lexer {
public:
    std::int32_t state() const noexcept { return state_; }
    void enter(std::int32_t state) noexcept { state_ = state; }

    // What the rows taken so far add to the line count, less the LFs inside
    // their tokens (a skipper counts every LF; wraps like the count itself).
    std::uint32_t line_adjustment() const noexcept { return line_adjustment_; }

    // The first row leaving the current state that applies at p: takes it
    // and moves p past its token. False when none applies.
    bool take_row(const unit* text, std::size_t& p) noexcept
    {
        // In code, where the walk visits most, the rows are tried unrolled.
        if (state_ == code) return take_code_row(text, p, [](auto) {});
        const std::uint8_t taken =
            transition_index.find(static_cast<std::size_t>(state_), fold(text[p]), [&](std::uint8_t i) {
                const auto length = static_cast<std::size_t>(transitions[i].length);
                return rest_matches_folding(text, p, transitions[i].token, length);
            });
        if (taken == no_row) return false;
        take(taken, p);
        return true;
    }

    // The same in code, handing the row taken to `then` as a compile-time
    // constant (see on_first_matching_row) once taken.
    template <class Then>
    bool take_code_row(const unit* text, std::size_t& p, Then then) noexcept
    {
        const auto accepts = [&](const transition_row&) { return !opens_no_literal(text, p); };
        const auto take_then = [&](auto taken) {
            take(decltype(taken)::value, p);
            then(taken);
        };
        return on_first_matching_row<transitions, rows_leaving<code>>(text, p, fold(text[p]), accepts, take_then);
    }

private:
    // An apostrophe right after a letter or digit (of the text, whatever the
    // walk made of it) opens no character literal; at the first unit one does.
    static bool opens_no_literal(const unit* text, std::size_t p) noexcept
    {
        return text[p] == u'\'' && p > 0 && is_alnum(text[p - 1]);
    }

    void take(std::size_t taken, std::size_t& p) noexcept
    {
        const transition_row& row = transitions[taken];
        line_adjustment_ += static_cast<std::uint32_t>(row.line_increment) - transition_lfs[taken];
        state_ = row.to;
        p += static_cast<std::size_t>(row.length);
    }

    std::int32_t state_ = code;
    std::uint32_t line_adjustment_ = 0;
};

// The walk one unit at a time, with a skipper that stops at brackets too.
template <class Skipper>
class unit_walker {
public:
    unit_walker(const unit* text, result_list& results) noexcept : text_(text), finder_(results), skipper_(text) {}

    bool run() noexcept
    {
        // The first position is always visited: a skipper reads the unit before
        // a position, and there is none before the first.
        std::size_t p = 0;
        for (unit at_p = text_[0]; at_p != nul; at_p = text_[p]) {
            if (lexer_.state() != code || kind_in_code(at_p) != in_code::bracket) {
                if (lexer_.take_row(text_, p)) {
                    p = next_stop(p);
                    continue;
                }
            }
            if (lexer_.state() == code && !finder_.count(fold(at_p), [&] { return line_of(p); })) return false;
            p = next_stop(p + 1);
        }
        return true;
    }

private:
    std::int32_t line_of(std::size_t p) noexcept
    {
        return static_cast<std::int32_t>(skipper_.line_at(p) + lexer_.line_adjustment());
    }

    // The next stop from p. Blanks keep `)` the last significant unit; any
    // other unit the skip would step over in code ends that.
    std::size_t next_stop(std::size_t p) noexcept
    {
        const std::int32_t state = lexer_.state();
        if (state != code || !finder_.after_close_paren()) return skipper_.next(p, state);
        while (kind_in_code(text_[p]) == in_code::blank) ++p;
        const std::size_t stop = skipper_.next(p, state);
        if (stop != p) finder_.passed_significant_unit();
        return stop;
    }

    const unit* text_;
    lexer lexer_;
    procedure_finder finder_;
    Skipper skipper_;
};

// The walk over whole groups read with the instruction set `Isa`.
template <class Isa>
class group_walker {
public:
    group_walker(const unit* text, result_list& results) noexcept : text_(text), finder_(results) {}

    bool run() noexcept
    {
        auto [group, first] = first_group_of(text_);
        // The text's first group: its lanes before the text are not the text's.
        std::uint64_t text_lanes = ~std::uint64_t{0} << first;
        std::size_t lane = first;
        std::size_t position = 0 - first;  // of the group's lane 0, in the text
        typename Isa::loaded g;
        Isa::load(text_, group, g);
        std::uint64_t code_stops = 0;  // of `g`, when classified already
        for (;;) {
            bool ended = false;
            if (!walk_group(g, position, text_lanes, code_stops, lane, ended)) return false;
            if (ended) return true;
            text_lanes = ~std::uint64_t{0};
            group += group_bytes;
            position += group_units;
            lane -= group_units;
            code_stops = 0;
            if (lane != 0)
                Isa::load(text_, group, g);
            else if (lexer_.state() != code)
                skip_quiet_groups(group, position, g, std::make_index_sequence<states>{});
            else if (!walk_quiet_code(group, position, g, code_stops))
                return false;
        }
    }

private:
    // Outside code, moves on from `group` to the first group holding a stop
    // of the current state (or the NUL), counting the LFs of those before
    // it, and loads it into `g`.
    template <std::size_t... S>
    void skip_quiet_groups(std::uintptr_t& group, std::size_t& position, typename Isa::loaded& g,
                           std::index_sequence<S...>) noexcept
    {
        const std::int32_t state = lexer_.state();
        ((state == static_cast<std::int32_t>(S) ? skip_quiet_groups<S>(group, position, g) : void()), ...);
    }

    template <std::size_t State>
    void skip_quiet_groups(std::uintptr_t& group, std::size_t& position, typename Isa::loaded& g) noexcept
    {
        for (;; group += group_bytes, position += group_units) {
            Isa::load(text_, group, g);
            if (Isa::template stops<row_stops, State>(g) != 0) return;
            lines_before_ += count_bits(Isa::lfs(g));
            escape_carry_ = false;  // an escape unit in its last lane would have been a stop
        }
    }

    // In code, from `group` on (past the text's first group): counts the
    // brackets of the groups that hold no stop in code (no row can begin
    // there, and the NUL is a stop), and loads into `g` the first group that
    // holds one, with its stops in `code_stops`. False when the list could
    // not grow.
    bool walk_quiet_code(std::uintptr_t& group, std::size_t& position, typename Isa::loaded& g,
                         std::uint64_t& code_stops) noexcept
    {
        for (;; group += group_bytes, position += group_units) {
            Isa::load(text_, group, g);
            code_stops = Isa::template stops<row_stops, code>(g);
            if (code_stops != 0) return true;
            const std::uint64_t lfs = Isa::lfs(g);
            if (!count_brackets(g, lfs, ~std::uint64_t{0})) return false;
            lines_before_ += count_bits(lfs);
        }
    }

    // The brackets in the lanes `code_lanes` of the group `g`, whose LFs are `lfs`.
    bool count_brackets(const typename Isa::loaded& g, std::uint64_t lfs, std::uint64_t code_lanes) noexcept
    {
        const group_brackets brackets{Isa::template holding<u'('>(g), Isa::template holding<u')'>(g),
                                      Isa::template holding<u'{'>(g), Isa::template holding<u'}'>(g)};
        const auto significant = [&] { return ~Isa::template holding<u' ', u'\t', cr, lf>(g) & code_lanes; };
        const auto line_of = [&](std::size_t at) {
            const std::uint64_t up_to = ~std::uint64_t{0} >> (group_units - 1 - at);
            return static_cast<std::int32_t>(lines_before_ + count_bits(lfs & up_to));
        };
        using lowest = std::conditional_t<Isa::gathers_bits, lowest_from_sequence<Isa>, lowest_from_lanes>;
        return finder_.count_group(brackets.limited_to(code_lanes), significant, line_of, lowest{});
    }

    // Where the current state ends in the lanes `live` (from `lane` on) of
    // the group at text position `position`, when it is of a shape the masks
    // show: moves `lane` past its end and enters code, or to the group's end.
    // False for a state of any other shape.
    template <std::size_t... S>
    bool follow_masked(const typename Isa::loaded& g, std::size_t position, std::uint64_t lfs, std::uint64_t live,
                       std::size_t& lane, std::index_sequence<S...>) noexcept
    {
        const std::int32_t state = lexer_.state();
        bool followed = false;
        ((state == static_cast<std::int32_t>(S) ? void(followed = follow<S>(g, position, lfs, live, lane)) : void()),
         ...);
        return followed;
    }

    template <std::size_t S>
    bool follow(const typename Isa::loaded& g, std::size_t position, std::uint64_t lfs, std::uint64_t live,
                std::size_t& lane) noexcept
    {
        constexpr state_shape shape = shapes[S];
        if constexpr (shape.kind == state_shape::line) {
            return end_at(lfs & live, 1, lane);
        } else if constexpr (shape.kind == state_shape::escaped_literal) {
            const std::uint64_t quotes = Isa::template holding<shape.quote>(g) & live;
            return end_at(quotes & ~escaped_lanes(Isa::template holding<shape.escape>(g) & live), 1, lane);
        } else if constexpr (shape.kind == state_shape::continued_line) {
            // At lane 0 the units before it are the previous group's, and the
            // state's own (see state_shape): the walk is in code at the text's
            // first unit.
            const bool carried = lane == 0;
            const std::uint64_t escapes = Isa::template holding<shape.escape>(g) & live;
            const std::uint64_t after_escape =
                escapes << 1 | std::uint64_t{carried && text_[position - 1] == shape.escape};
            const std::uint64_t after_escape_cr =
                (Isa::template holding<cr>(g) & after_escape) << 1 |
                std::uint64_t{carried && text_[position - 1] == cr && text_[position - 2] == shape.escape};
            return end_at(lfs & live & ~(after_escape | after_escape_cr), 1, lane);
        } else if constexpr (shape.kind == state_shape::pair_ended) {
            const std::uint64_t firsts = Isa::template holding<shape.pair[0]>(g) & live;
            std::uint64_t ends = firsts & Isa::template holding<shape.pair[1]>(g) >> 1;
            // A first unit in the last lane, a unit of the text, pairs with
            // the unit after it, the next group's first.
            const std::uint64_t last = std::uint64_t{1} << (group_units - 1);
            if ((firsts & last) != 0 && text_[position + group_units] == shape.pair[1]) ends |= last;
            return end_at(ends, 2, lane);
        } else if constexpr (shape.kind == state_shape::doubled_literal) {
            const std::uint64_t quotes = Isa::template holding<shape.quote>(g) & live;
            const std::uint64_t ends = after_odd_runs(quotes);
            // (The leading ones are the run that reaches the last lane.)
            if (ends != 0 || std::countl_one(quotes) % 2 == 0) return end_at(ends, 0, lane);
            // The first odd run reaches the group's last lane, a unit of the
            // text: its last mark pairs with the unit after it if that is a
            // mark too, and ends the literal otherwise.
            if (text_[position + group_units] == shape.quote) {
                lane = group_units + 1;
                return true;
            }
            return end_at(std::uint64_t{1} << (group_units - 1), 1, lane);
        } else {
            (void)g, (void)position, (void)lfs, (void)live, (void)lane;
            return false;
        }
    }

    // The state ends with the token of `length` units that begins at the
    // first of `ends`, if any: the walk goes on in code after it.
    bool end_at(std::uint64_t ends, std::size_t length, std::size_t& lane) noexcept
    {
        if (ends == 0) {
            lane = group_units;
            return true;
        }
        lane = static_cast<std::size_t>(std::countr_zero(ends)) + length;
        lexer_.enter(code);
        escape_carry_ = false;
        return true;
    }

    // The lanes right after an odd run of the escape units `escapes` (and
    // lane 0 after the run the last group ended with); notes whether the
    // group ends with an odd run.
    std::uint64_t escaped_lanes(std::uint64_t escapes) noexcept
    {
        std::uint64_t escaped = 0;
        if (escape_carry_) {
            escaped = 1;  // an escaped escape unit escapes nothing
            escapes &= ~std::uint64_t{1};
        }
        escape_carry_ = std::countl_one(escapes) % 2 != 0;  // the run that reaches the last lane
        return escaped | after_odd_runs(escapes);
    }

    // The group `g` at text position `position`, from `lane` on (its lanes of
    // the text: `text_lanes`), with its stops in code if classified already
    // (`code_stops`; 0 if not). `lane` comes out where the walk goes on,
    // counted from this group (past its end when a token spans groups);
    // `ended` when the group holds the NUL.
    bool walk_group(const typename Isa::loaded& g, std::size_t position, std::uint64_t text_lanes,
                    std::uint64_t code_stops, std::size_t& lane, bool& ended) noexcept
    {
        const std::uint64_t lfs = Isa::lfs(g) & text_lanes;
        const std::uint64_t ends = Isa::template holding<nul>(g) & text_lanes;
        // The lanes from `from_lane` up to the NUL, if the group holds it.
        // (Lanes past the NUL hold whatever memory did: only the count of
        // trailing zeros, which memory checkers follow, looks at them.)
        const auto live_from = [&](std::size_t from_lane) {
            const std::uint64_t from = ~std::uint64_t{0} << from_lane;
            const auto end = static_cast<std::size_t>(std::countr_zero(ends & from));
            return end != group_units ? from & ((std::uint64_t{1} << end) - 1) : from;
        };
        std::uint64_t code_lanes = 0;
        bool code_classified = code_stops != 0;
        while (lane < group_units) {
            ended = (ends >> lane) != 0;
            const std::int32_t state = lexer_.state();
            if (state == code) {
                if (!code_classified) {
                    code_stops = Isa::template stops<row_stops, code>(g);
                    code_classified = true;
                }
                if (walk_code(g, position, lfs, code_stops, live_from, lane, code_lanes)) break;
                continue;
            }
            const std::uint64_t live = live_from(lane);
            if (follow_masked(g, position, lfs, live, lane, std::make_index_sequence<states>{})) continue;
            // Visits up to the first that takes a token: the lanes after it
            // are seen anew, in the state it leads to.
            bool took = false;
            for (std::uint64_t visits = stops_in_state<Isa, row_stops>(g, state) & live; visits != 0;
                 visits &= visits - 1) {
                std::size_t p = position + static_cast<std::size_t>(std::countr_zero(visits));
                if (lexer_.take_row(text_, p)) {
                    lane = p - position;
                    took = true;
                    break;
                }
            }
            if (!took) lane = group_units;
        }
        if (code_lanes != 0 && !count_brackets(g, lfs, code_lanes)) return false;
        lines_before_ += count_bits(lfs);
        return true;
    }

    // In code from `lane` on, in the group `g` at text position `position`
    // with its stops in code `code_stops`: takes the rows found at the stops
    // and follows the states they lead to from the masks (the state is known
    // where its row is found, so no further choice among states is made),
    // for as long as each ends back in code within the group, and adds the
    // lanes of code that no row took to `code_lanes`. True when the group
    // ends in code; false with `lane` where the walk goes on, in the state a
    // row led to.
    template <class LiveFrom>
    bool walk_code(const typename Isa::loaded& g, std::size_t position, std::uint64_t lfs, std::uint64_t code_stops,
                   LiveFrom live_from, std::size_t& lane, std::uint64_t& code_lanes) noexcept
    {
        std::uint64_t live = live_from(lane);
        for (std::uint64_t visits = code_stops & live; visits != 0;) {
            const auto at = static_cast<std::size_t>(std::countr_zero(visits));
            std::size_t p = position + at;
            bool followed = false;
            const bool took = lexer_.take_code_row(text_, p, [&](auto taken) {
                code_lanes |= live & ((std::uint64_t{1} << at) - 1);
                lane = p - position;
                constexpr auto to = static_cast<std::size_t>(transitions[decltype(taken)::value].to);
                followed = lane < group_units && follow<to>(g, position, lfs, live_from(lane), lane);
            });
            if (!took) {
                visits &= visits - 1;
                continue;
            }
            if (!followed || lexer_.state() != code || lane >= group_units) return false;
            live = live_from(lane);
            visits = code_stops & live;
        }
        code_lanes |= live;
        lane = group_units;
        return true;
    }

    const unit* text_;
    lexer lexer_;
    procedure_finder finder_;
    std::uint32_t lines_before_ = 1;  // 1 + the LFs before the group; wraps on 2^32 lines
    bool escape_carry_ = false;       // in an escaped literal, lane 0 of the next group is escaped
};

// The group walk counts the lines of a group's brackets after it has taken
// the group's rows, so it needs rows that add to the line count just the LFs
// inside their tokens.
constexpr bool rows_count_their_lfs = [] {
    for (std::size_t i = 0; transitions[i].from != 0; ++i)
        if (static_cast<std::uint32_t>(transitions[i].line_increment) != transition_lfs[i]) return false;
    return true;
}();

// The walk, for any skipper (see skipping_walk.hpp).
struct skipping {
    // The group walk finds the lowest depth of a group's brackets from their
    // sequence where the instruction set gathers bits. (Read only where the
    // build carries AVX2 with BMI2: 64-bit x86.)
    [[maybe_unused]] static constexpr bool gathers_bits = rows_count_their_lfs;

    template <class Skipper>
    static bool run(const unit* text, result_list& results) noexcept
    {
        if constexpr (counts_groups<Skipper> && rows_count_their_lfs)
            // The walk loads the groups itself, with the skipper's instruction set.
            return group_walker<typename Skipper::isa>(text, results).run();
        else
            return unit_walker<Skipper>(text, results).run();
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

}  // namespace corvale::c_family

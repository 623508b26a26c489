// The walk over the text as the host passed it, folding each unit as it is
// read, so that a scan needs no memory beyond the result list. It visits only
// the positions its skipper stops at: wherever a row leaving the current
// state may begin, and in code wherever a bracket stands (see `stops`). At
// every other position the reference walk would only count an LF, which the
// skipper does, or, in code, make the unit the last significant one, which
// matters only while that is `)`: then the walk looks at the units itself.
// With a skipper of whole groups, the brackets of a group in code are not
// visited one by one but counted from the group's masks of brackets and
// blanks, up to the next position at which a row may begin.

#include "scanners/c_family.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "scanners/skipping_walk.hpp"
#include "text/fold.hpp"
#include "text/match.hpp"
#include "text/word_chars.hpp"

namespace corvale::c_family {

namespace {

constexpr bool is_blank(unit u) noexcept { return u == u' ' || u == u'\t' || u == cr || u == lf; }

// What a unit below 0x80, as it stands in the text, is to the walk in code:
// the first unit of a row (the rows decide), a bracket that begins no row,
// a blank that is not a stop, or anything else.
enum class in_code : std::uint8_t { other, row, open_paren, close_paren, open_brace, close_brace, blank };

constexpr std::array<in_code, 0x80> code_units = [] {
    constexpr stop_lookup code_stops{stops[code]};
    std::array<in_code, 0x80> kinds{};
    for (unit u = 1; u < 0x80; ++u) {
        const unit folded = fold(u);
        if (transition_index.first[code][folded] != transition_index.none || transition_index.non_ascii_rows[code])
            kinds[u] = in_code::row;
        else if (folded == u'(')
            kinds[u] = in_code::open_paren;
        else if (folded == u')')
            kinds[u] = in_code::close_paren;
        else if (folded == u'{')
            kinds[u] = in_code::open_brace;
        else if (folded == u'}')
            kinds[u] = in_code::close_brace;
        else if (is_blank(folded) && code_stops.rule_of[u] == 0)
            kinds[u] = in_code::blank;
    }
    return kinds;
}();

in_code kind_in_code(unit u) noexcept { return u < 0x80 ? code_units[u] : in_code::other; }

// An apostrophe right after a letter or digit (of the text, whatever the walk
// made of it) opens no character literal; at the first unit one does.
bool opens_no_literal(const unit* text, std::size_t p) noexcept
{
    return text[p] == u'\'' && p > 0 && is_alnum(text[p - 1]);
}

// Where a group of units holds the brackets the walk counts in code (those
// that begin no row) and the units that can be the last significant one.
struct group_brackets {
    std::uint64_t open_paren = 0;
    std::uint64_t close_paren = 0;
    std::uint64_t open_brace = 0;
    std::uint64_t close_brace = 0;
    std::uint64_t significant = 0;  // not blank

    // The lanes holding `bracket`, when it is a bracket of that kind.
    template <unit Bracket, in_code Kind, class Skipper>
    static std::uint64_t lanes_of(const Skipper& skipper) noexcept
    {
        if constexpr (code_units[Bracket] == Kind)
            return skipper.template group_lanes_holding<Bracket>();
        else
            return 0;
    }

    template <class Skipper>
    static group_brackets of(const Skipper& skipper) noexcept
    {
        return {lanes_of<u'(', in_code::open_paren>(skipper), lanes_of<u')', in_code::close_paren>(skipper),
                lanes_of<u'{', in_code::open_brace>(skipper), lanes_of<u'}', in_code::close_brace>(skipper),
                ~skipper.template group_lanes_holding<u' ', u'\t', cr, lf>()};
    }
};

// One walk over a text with a skipper: the state the rules keep, and the
// steps that change it.
template <class Skipper>
class skipping_walker {
public:
    skipping_walker(const unit* text, result_list& results) noexcept
        : text_(text), results_(results), skipper_(text)
    {
    }

    bool run() noexcept
    {
        // The first position is always visited: a skipper reads the unit before
        // a position, and there is none before the first.
        std::size_t p = 0;
        for (unit at_p = text_[0]; at_p != nul; at_p = text_[p]) {
            const in_code kind = state_ == code ? kind_in_code(at_p) : in_code::row;
            if (kind != in_code::row && kind != in_code::other) {
                // Brackets, the most frequent stops, begin no row: count them at once.
                if (!count_bracket(kind, p)) return false;
                ++p;
            } else if (!take_row_or_count(p)) {
                return false;
            }

            if constexpr (counts_groups<Skipper>) {
                if (state_ != code)
                    p = skipper_.next(p, state_);
                else if (!count_brackets_to_row(p))
                    return false;
            } else {
                p = next_stop(p);
            }
        }
        return true;
    }

private:
    std::int32_t line_of(std::size_t p) noexcept
    {
        return static_cast<std::int32_t>(skipper_.line_at(p) + line_adjustment_);
    }

    // At a stop that is no bracket counted on its own: the first row that
    // applies, or else, in code, the unit counted. Moves p past what it took.
    bool take_row_or_count(std::size_t& p) noexcept
    {
        const unit u = fold(text_[p]);
        const std::uint8_t taken = transition_index.find(static_cast<std::size_t>(state_), u, [&](std::uint8_t i) {
            const transition_row& row = transitions[i];
            return rest_matches_folding(text_, p, row.token, static_cast<std::size_t>(row.length)) &&
                   !(row.from == code && opens_no_literal(text_, p));
        });
        if (taken != transition_index.none) {
            const transition_row& row = transitions[taken];
            line_adjustment_ += static_cast<std::uint32_t>(row.line_increment) - transition_lfs[taken];
            state_ = row.to;
            p += static_cast<std::size_t>(row.length);
            return true;
        }
        if (state_ == code && !count(u, p)) return false;
        ++p;
        return true;
    }

    // The next stop from p, one at a time.
    std::size_t next_stop(std::size_t p) noexcept
    {
        if (state_ != code || !after_close_paren_) return skipper_.next(p, state_);
        // Blanks keep `)` the last significant unit; any other unit the skip
        // would step over ends that.
        while (kind_in_code(text_[p]) == in_code::blank) ++p;
        const std::size_t stop = skipper_.next(p, state_);
        if (stop != p) after_close_paren_ = false;
        return stop;
    }

    // Bracket counting and body detection on a unit in code that no row took.
    // The depths never go below 0; while armed, only the brace that brings
    // the depth below the armed depth matters (it can only be a `}`).
    bool count(unit u, std::size_t p) noexcept
    {
        if (u == u'(') {
            open_paren_line_ = line_of(p);
            ++paren_depth_;
        } else if (u == u')') {
            if (paren_depth_ > 0) --paren_depth_;
        } else if (u == u'{') {
            ++brace_depth_;
            if (armed_depth_ == 0 && paren_depth_ == 0 && after_close_paren_) {
                if (!results_.append(open_paren_line_)) return false;
                armed_depth_ = brace_depth_;
            }
        } else if (u == u'}') {
            if (brace_depth_ > 0) --brace_depth_;
            if (armed_depth_ > 0 && brace_depth_ < armed_depth_) armed_depth_ = 0;
        }
        if (!is_blank(u)) after_close_paren_ = u == u')';
        return true;
    }

    // The same for a bracket that begins no row, with as few branches as the
    // rules allow: which bracket comes next is what a processor cannot guess.
    bool count_bracket(in_code kind, std::size_t p) noexcept
    {
        const bool open_paren = kind == in_code::open_paren;
        const bool close_paren = kind == in_code::close_paren;
        const bool open_brace = kind == in_code::open_brace;
        const bool close_brace = kind == in_code::close_brace;
        const std::int32_t line = line_of(p);
        open_paren_line_ = open_paren ? line : open_paren_line_;
        paren_depth_ += static_cast<std::int32_t>(open_paren) -
                        static_cast<std::int32_t>(close_paren && paren_depth_ > 0);
        brace_depth_ += static_cast<std::int32_t>(open_brace) -
                        static_cast<std::int32_t>(close_brace && brace_depth_ > 0);
        if (open_brace && armed_depth_ == 0 && paren_depth_ == 0 && after_close_paren_) {
            if (!results_.append(open_paren_line_)) return false;
            armed_depth_ = brace_depth_;
        }
        // The depth is never below 0, so this disarms only an armed walk.
        armed_depth_ = close_brace && brace_depth_ < armed_depth_ ? 0 : armed_depth_;
        after_close_paren_ = close_paren;
        return true;
    }

    // With a skipper of whole groups, the walk counts the brackets of each
    // group in code at once, from the group's masks, up to the next position
    // at which a row may begin (or the NUL), and moves p there. Every unit
    // before it is one of code that no row takes, so the last significant
    // unit is the last one that is not blank.
    bool count_brackets_to_row(std::size_t& p) noexcept
    {
        for (;;) {
            // Groups holding neither a bracket nor a row's first unit are
            // skipped; a unit skipped that is not blank ends a `)`'s turn as
            // the last significant unit.
            p = next_stop(p);

            const std::size_t group = skipper_.group_holding(p);
            if (!masked_ || group != masked_group_) {
                masks_ = group_brackets::of(skipper_);
                masked_group_ = group;
                masked_ = true;
            }
            const std::uint64_t from = ~std::uint64_t{0} << (p - group);
            const std::uint64_t brackets =
                masks_.open_paren | masks_.close_paren | masks_.open_brace | masks_.close_brace;
            const std::uint64_t rows = skipper_.group_stops(code) & from & ~brackets;
            // The lanes from p up to the first row's, or to the group's end.
            // (Lanes past the NUL hold whatever memory did: only the count of
            // trailing zeros, which memory checkers follow, looks at `rows`
            // past its first set lane.)
            const auto first_row = static_cast<std::size_t>(std::countr_zero(rows));
            const std::uint64_t before_row =
                first_row == group_units ? ~std::uint64_t{0} : (std::uint64_t{1} << first_row) - 1;
            if (!count_in_group(group, from & before_row)) return false;
            p = group + first_row;
            if (first_row != group_units) return true;
        }
    }

    // Counts the brackets of the group at `group` in the lanes `range`.
    bool count_in_group(std::size_t group, std::uint64_t range) noexcept
    {
        const group_brackets& m = masks_;
        const std::uint64_t opens = m.open_paren & range;
        const std::uint64_t open_braces = m.open_brace & range;
        const auto close_braces = static_cast<std::int32_t>(std::popcount(m.close_brace & range));
        if (armed_depth_ == 0 || brace_depth_ - armed_depth_ < close_braces) {
            // In order: a brace may open a body or end one.
            if (!count_in_order((m.open_paren | m.close_paren | m.open_brace | m.close_brace) & range, range,
                                group))
                return false;
        } else {
            // Inside a body that no brace here can end: no brace floors the
            // depth or opens a body, and parentheses and braces no longer
            // meet. The depth at a lane is `base` plus the `(` before it in
            // the range; only a `)` can meet the floor.
            brace_depth_ += static_cast<std::int32_t>(std::popcount(open_braces)) - close_braces;
            std::int32_t base = paren_depth_;
            for (std::uint64_t closes = m.close_paren & range; closes != 0; closes &= closes - 1) {
                const std::uint64_t before = (closes & (0 - closes)) - 1;
                base = std::max(base - 1, -static_cast<std::int32_t>(std::popcount(opens & before)));
            }
            paren_depth_ = base + static_cast<std::int32_t>(std::popcount(opens));
        }
        if (opens != 0) open_paren_line_ = line_of(group + highest_lane(opens));
        const std::uint64_t significant = m.significant & range;
        if (significant != 0) after_close_paren_ = (m.close_paren >> highest_lane(significant) & 1U) != 0;
        return true;
    }

    // The brackets `brackets` of the lanes `range`, one after the other.
    bool count_in_order(std::uint64_t brackets, std::uint64_t range, std::size_t group) noexcept
    {
        const group_brackets& m = masks_;
        while (brackets != 0) {
            const std::uint64_t bit = brackets & (0 - brackets);
            brackets ^= bit;
            const std::int32_t open_paren = (m.open_paren & bit) != 0;
            const std::int32_t close_paren = (m.close_paren & bit) != 0;
            const std::int32_t open_brace = (m.open_brace & bit) != 0;
            const std::int32_t close_brace = (m.close_brace & bit) != 0;
            paren_depth_ += open_paren - (close_paren & static_cast<std::int32_t>(paren_depth_ > 0));
            brace_depth_ += open_brace - (close_brace & static_cast<std::int32_t>(brace_depth_ > 0));
            if ((open_brace & static_cast<std::int32_t>(armed_depth_ == 0) &
                 static_cast<std::int32_t>(paren_depth_ == 0)) != 0) {
                const std::uint64_t before = m.significant & range & (bit - 1);
                const bool after_paren =
                    before != 0 ? (m.close_paren >> highest_lane(before) & 1U) != 0 : after_close_paren_;
                if (after_paren) {
                    const std::uint64_t opens = m.open_paren & range & (bit - 1);
                    if (opens != 0) open_paren_line_ = line_of(group + highest_lane(opens));
                    if (!results_.append(open_paren_line_)) return false;
                    armed_depth_ = brace_depth_;
                }
            }
            // The depth is never below 0, so this disarms only an armed walk.
            armed_depth_ &= (close_brace & static_cast<std::int32_t>(brace_depth_ < armed_depth_)) - 1;
        }
        return true;
    }

    const unit* text_;
    result_list& results_;
    Skipper skipper_;
    std::int32_t state_ = code;
    std::int32_t paren_depth_ = 0;
    std::int32_t brace_depth_ = 0;
    std::int32_t armed_depth_ = 0;      // 0: looking for a body; else the depth of the body being skipped
    std::int32_t open_paren_line_ = 0;  // of the most recent `(` in code
    bool after_close_paren_ = false;    // the last significant unit is `)`
    // What the rows add to the line count, less the LFs inside the tokens
    // they take (the skipper counts every LF; wraps like the count itself).
    std::uint32_t line_adjustment_ = 0;
    // The masks of the group the walk counts brackets in, once per group.
    group_brackets masks_;
    std::size_t masked_group_ = 0;
    bool masked_ = false;
};

// The walk, for any skipper (see skipping_walk.hpp).
struct skipping {
    template <class Skipper>
    static bool run(const unit* text, result_list& results) noexcept
    {
        return skipping_walker<Skipper>(text, results).run();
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

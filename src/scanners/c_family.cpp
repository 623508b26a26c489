// The walk over the text as the host passed it, folding each unit as it is
// read, so that a scan needs no memory beyond the result list. It visits only
// the positions its skipper stops at: wherever a row leaving the current
// state may begin, and in code wherever a bracket stands (see `stops`). At
// every other position the reference walk would only count an LF, which the
// skipper does, or, in code, make the unit the last significant one, which
// matters only while that is `)`: then the walk looks at the units itself.

#include "scanners/c_family.hpp"

#include <array>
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

// The walk, for any skipper (see skipping_walk.hpp).
struct skipping {
    template <class Skipper>
    static bool run(const unit* text, result_list& results) noexcept
    {
        Skipper skipper(text);
        std::int32_t state = code;
        std::int32_t paren_depth = 0;
        std::int32_t brace_depth = 0;
        std::int32_t armed_depth = 0;      // 0: looking for a body; else the depth of the body being skipped
        std::int32_t open_paren_line = 0;  // of the most recent `(` in code
        bool after_close_paren = false;    // the last significant unit is `)`
        // What the rows add to the line count, less the LFs inside the tokens
        // they take (the skipper counts every LF; wraps like the count itself).
        std::uint32_t line_adjustment = 0;

        // Bracket counting and body detection on a unit in code that no row took.
        // The depths never go below 0; while armed, only the brace that brings
        // the depth below the armed depth matters (it can only be a `}`).
        const auto count = [&](unit u, std::size_t p) {
            if (u == u'(') {
                open_paren_line = static_cast<std::int32_t>(skipper.line_at(p) + line_adjustment);
                ++paren_depth;
            } else if (u == u')') {
                if (paren_depth > 0) --paren_depth;
            } else if (u == u'{') {
                ++brace_depth;
                if (armed_depth == 0 && paren_depth == 0 && after_close_paren) {
                    if (!results.append(open_paren_line)) return false;
                    armed_depth = brace_depth;
                }
            } else if (u == u'}') {
                if (brace_depth > 0) --brace_depth;
                if (armed_depth > 0 && brace_depth < armed_depth) armed_depth = 0;
            }
            if (!is_blank(u)) after_close_paren = u == u')';
            return true;
        };

        // The same for a bracket that begins no row, with as few branches as the
        // rules allow: which bracket comes next is what a processor cannot guess.
        const auto count_bracket = [&](in_code kind, std::size_t p) {
            const bool open_paren = kind == in_code::open_paren;
            const bool close_paren = kind == in_code::close_paren;
            const bool open_brace = kind == in_code::open_brace;
            const bool close_brace = kind == in_code::close_brace;
            const auto line = static_cast<std::int32_t>(skipper.line_at(p) + line_adjustment);
            open_paren_line = open_paren ? line : open_paren_line;
            paren_depth += static_cast<std::int32_t>(open_paren) -
                           static_cast<std::int32_t>(close_paren && paren_depth > 0);
            brace_depth += static_cast<std::int32_t>(open_brace) -
                           static_cast<std::int32_t>(close_brace && brace_depth > 0);
            if (open_brace && armed_depth == 0 && paren_depth == 0 && after_close_paren) {
                if (!results.append(open_paren_line)) return false;
                armed_depth = brace_depth;
            }
            // The depth is never below 0, so this disarms only an armed walk.
            armed_depth = close_brace && brace_depth < armed_depth ? 0 : armed_depth;
            after_close_paren = close_paren;
            return true;
        };

        // The first position is always visited: a skipper reads the unit before
        // a position, and there is none before the first.
        std::size_t p = 0;
        for (unit at_p = text[0]; at_p != nul; at_p = text[p]) {
            const in_code kind = state == code ? kind_in_code(at_p) : in_code::row;
            if (kind != in_code::row && kind != in_code::other) {
                // Brackets, the most frequent stops, begin no row: count them at once.
                if (!count_bracket(kind, p)) return false;
                ++p;
            } else {
                const unit u = fold(at_p);
                const std::uint8_t taken =
                    transition_index.find(static_cast<std::size_t>(state), u, [&](std::uint8_t i) {
                        const transition_row& row = transitions[i];
                        return token_matches_folding(text, p, row.token, static_cast<std::size_t>(row.length)) &&
                               !(row.from == code && opens_no_literal(text, p));
                    });
                if (taken != transition_index.none) {
                    const transition_row& row = transitions[taken];
                    line_adjustment += static_cast<std::uint32_t>(row.line_increment) - transition_lfs[taken];
                    state = row.to;
                    p += static_cast<std::size_t>(row.length);
                } else {
                    if (state == code && !count(u, p)) return false;
                    ++p;
                }
            }

            if (state == code && after_close_paren) {
                // Blanks keep `)` the last significant unit; any other unit the
                // skip would step over ends that.
                while (kind_in_code(text[p]) == in_code::blank) ++p;
                const std::size_t stop = skipper.next(p, state);
                if (stop != p) after_close_paren = false;
                p = stop;
            } else {
                p = skipper.next(p, state);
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

}  // namespace corvale::c_family

// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scanners/transition_rows.hpp"
#include "derived/stop_sets.hpp"
#include "text/unit.hpp"

namespace corvale {

// Two shapes of lexical state that a walk over whole groups can follow from a
// group's masks of units, without stopping in them, when a transition table
// has them (and no states besides code and these two):
// - a toggled state: entered from code by one unit (a quotation mark) and
//   left by the same unit, a doubled unit staying inside. Whichever row takes
//   a doubled unit, each such unit toggles the state, so the lanes inside are
//   those from one of the units up to the next (see prefix_xor);
// - a line state: left only by an LF, back to code. It runs from the token
//   that opened it to the next LF.
// Both are found from the rows at compile time; for a table without them
// `usable` is false, and the walk visits every stop instead.
// A unit that opens the line state by itself wherever it stands in code (a
// row of that unit alone, the first in code for it, and no keyword beginning
// with it) is the `line_opener`: the walk takes it from the group's mask of
// it too, without visiting. 0 when no row is of that kind. So is a word
// that opens it (`line_word`, of `line_word_length` units: a row of a whole
// word of ASCII letters, the first in code for its first unit, with which
// no keyword begins) wherever the masks show the units around it.
// States besides these three the walk follows by visiting their stops;
// rows lead into them only from code or from each other (the shapes above
// ask that of the toggled and the line state).
struct masked_states {
    static constexpr std::size_t max_line_word = 8;

    bool usable = false;
    std::int32_t toggled = 0;
    unit toggle = 0;
    std::int32_t line = 0;
    unit line_opener = 0;
    std::array<unit, max_line_word> line_word{};  // 0 units long: none
    std::size_t line_word_length = 0;
};

namespace masked_detail {

// A unit that a group's mask of it finds exactly as a token holds it.
constexpr bool exact_unit(unit u) { return u != nul && u < 0x7F && !is_small_ascii_letter(u); }

// Such a unit that may mark a literal's end or an escape: not the LF, which
// ends lines.
constexpr bool mark_unit(unit u) { return exact_unit(u) && u != lf; }

template <class Row>
constexpr bool one_unit_from_code(const Row& row, unit u, std::int32_t to)
{
    return row.from == code_state && row.length == 1 && row.token[0] == u && !row.whole_word && row.to == to;
}

// Whether `row` is the first code row beginning with its unit: the walk takes
// it wherever that unit stands in code.
template <class Row, std::size_t Rows>
constexpr bool first_in_code(const Row (&rows)[Rows], const Row& row)
{
    for (const Row& other : rows) {
        if (&other == &row) return true;
        if (other.token != nullptr && other.from == code_state && other.token[0] == row.token[0]) return false;
    }
    return false;
}

template <class Row, std::size_t Rows>
constexpr bool is_toggled(const Row (&rows)[Rows], std::int32_t state, unit u)
{
    bool leaves = false;
    for (const Row& row : rows) {
        if (row.token == nullptr) continue;
        if (row.from == state) {
            const bool back = row.length == 1 && row.token[0] == u && row.to == code_state;
            const bool doubled = row.length == 2 && row.token[0] == u && row.token[1] == u && row.to == state;
            if (!back && !doubled) return false;
            leaves = leaves || back;
        } else if (row.to == state) {
            if (!one_unit_from_code(row, u, state) || !first_in_code(rows, row)) return false;
        }
    }
    return leaves;
}

template <class Row, std::size_t Rows>
constexpr bool is_line(const Row (&rows)[Rows], std::int32_t state)
{
    bool leaves = false;
    for (const Row& row : rows) {
        if (row.token == nullptr) continue;
        if (row.from == state) {
            if (row.length != 1 || row.token[0] != lf || row.to != code_state) return false;
            leaves = true;
        } else if (row.to == state && row.from != code_state) {
            return false;
        }
    }
    return leaves;
}

template <class Row, std::size_t Rows>
constexpr bool enters_only_after(const Row (&rows)[Rows], std::int32_t state, unit last)
{
    for (const Row& row : rows)
        if (row.token != nullptr && row.to == state && row.from != state && row.token[row.length - 1] != last)
            return false;
    return true;
}

// Whether `state` is an escaped literal (see state_shape) with this
// quotation mark and escape unit: its rows are those three and no others.
template <class Row, std::size_t Rows>
constexpr bool is_escaped_literal(const Row (&rows)[Rows], std::int32_t state, unit quote, unit escape)
{
    if (!mark_unit(quote) || !mark_unit(escape) || quote == escape || !enters_only_after(rows, state, quote))
        return false;
    bool back = false, doubled = false, escaped_quote = false;
    for (const Row& row : rows) {
        if (row.token == nullptr || row.from != state) continue;
        const bool is_back = row.length == 1 && row.token[0] == quote && row.to == code_state;
        const bool is_pair = row.length == 2 && row.token[0] == escape && row.to == state;
        const bool is_doubled = is_pair && row.token[1] == escape;
        const bool is_escaped_quote = is_pair && row.token[1] == quote;
        if (!is_back && !is_doubled && !is_escaped_quote) return false;
        back = back || is_back;
        doubled = doubled || is_doubled;
        escaped_quote = escaped_quote || is_escaped_quote;
    }
    return back && doubled && escaped_quote;
}

// Whether `state` is a continued line (see state_shape) with this escape
// unit: its rows are those three and no others.
template <class Row, std::size_t Rows>
constexpr bool is_continued_line(const Row (&rows)[Rows], std::int32_t state, unit escape)
{
    if (!mark_unit(escape) || escape == cr) return false;
    bool back = false, escaped_lf = false, escaped_cr_lf = false;
    for (const Row& row : rows) {
        if (row.token == nullptr) continue;
        if (row.from == state) {
            const unit* t = row.token;
            const bool is_back = row.length == 1 && t[0] == lf && row.to == code_state;
            const bool is_lf = row.length == 2 && t[0] == escape && t[1] == lf && row.to == state;
            const bool is_cr_lf = row.length == 3 && t[0] == escape && t[1] == cr && t[2] == lf && row.to == state;
            if (!is_back && !is_lf && !is_cr_lf) return false;
            back = back || is_back;
            escaped_lf = escaped_lf || is_lf;
            escaped_cr_lf = escaped_cr_lf || is_cr_lf;
        } else if (row.to == state) {
            const unit last = row.token[row.length - 1];
            if (last == escape || last == cr) return false;
        }
    }
    return back && escaped_lf && escaped_cr_lf;
}

// Whether `state` is left by one row alone, of two units, back to code.
template <class Row, std::size_t Rows>
constexpr bool is_pair_ended(const Row (&rows)[Rows], std::int32_t state)
{
    std::size_t leaving = 0;
    bool pair = false;
    for (const Row& row : rows) {
        if (row.token == nullptr || row.from != state) continue;
        ++leaving;
        pair = row.length == 2 && row.to == code_state && exact_unit(row.token[0]) && exact_unit(row.token[1]);
    }
    return leaving == 1 && pair;
}

// Whether `state` is a doubled literal (see state_shape) with this
// quotation mark: its rows are the doubled mark, first, and the mark alone
// back to code, and no others.
template <class Row, std::size_t Rows>
constexpr bool is_doubled_literal(const Row (&rows)[Rows], std::int32_t state, unit quote)
{
    if (!mark_unit(quote)) return false;
    bool doubled = false, back = false;
    for (const Row& row : rows) {
        if (row.token == nullptr || row.from != state) continue;
        const bool is_doubled = row.length == 2 && row.token[0] == quote && row.token[1] == quote && row.to == state;
        const bool is_back = row.length == 1 && row.token[0] == quote && row.to == code_state;
        if (is_doubled && !back)
            doubled = true;
        else if (is_back && doubled)
            back = true;
        else
            return false;
    }
    return back;
}

}  // namespace masked_detail

// How a walk over whole groups finds where a state other than code ends,
// from a group's masks, without visiting the units inside it:
// - a line state (see above);
// - an escaped literal: left back to code by one unit (the quotation mark)
//   and kept by two-unit rows of an escape unit followed by itself or by the
//   quotation mark. It ends at the first quotation mark not preceded by an
//   odd run of escape units; every row entering it ends with the quotation
//   mark, so that no run is under way where it begins;
// - a continued line: left back to code by an LF, and kept by rows of an
//   escape unit followed by an LF or by CR LF. It ends at the first LF that
//   follows neither the escape unit nor the escape unit and a CR; no row
//   entering it ends with either of those, so that none of its own units
//   lies before it;
// - a pair-ended state: left by one row alone, whose token of two units
//   leads back to code. It ends after the first pair of those units in it;
// - a doubled literal: left back to code by one unit (the quotation mark),
//   and kept by the mark doubled, whose row comes first. Each run of marks
//   is taken two at a time: the literal ends with the last mark of the
//   first run of odd length.
// Every other state is followed by visiting its stops. `quote` is the
// quotation mark of the literals, `escape` the escape unit of the escaped
// literal and the continued line, `pair` the token of the pair-ended state.
struct state_shape {
    enum kind_t : std::uint8_t {
        visited,
        line,
        escaped_literal,
        continued_line,
        pair_ended,
        doubled_literal
    } kind = visited;
    unit quote = 0;
    unit escape = 0;
    std::array<unit, 2> pair{};
};

template <std::size_t States, class Row, std::size_t Rows>
constexpr std::array<state_shape, States> find_state_shapes(const Row (&rows)[Rows])
{
    using namespace masked_detail;
    std::array<state_shape, States> shapes{};
    for (std::size_t s = 0; s < States; ++s) {
        const auto state = static_cast<std::int32_t>(s);
        if (state == code_state) continue;
        if (is_line(rows, state)) {
            shapes[s].kind = state_shape::line;
            continue;
        }
        // The quotation mark is the unit of its one-unit row back to code,
        // the escape unit the first of its two-unit rows.
        unit quote = 0, escape = 0;
        for (const Row& row : rows) {
            if (row.token == nullptr || row.from != state) continue;
            if (row.length == 1 && row.to == code_state && quote == 0) quote = row.token[0];
            if (row.length == 2 && escape == 0) escape = row.token[0];
        }
        if (is_escaped_literal(rows, state, quote, escape))
            shapes[s] = {state_shape::escaped_literal, quote, escape, {}};
        else if (is_continued_line(rows, state, escape))
            shapes[s] = {state_shape::continued_line, 0, escape, {}};
        else if (is_doubled_literal(rows, state, quote))
            shapes[s] = {state_shape::doubled_literal, quote, 0, {}};
        else if (is_pair_ended(rows, state)) {
            for (const Row& row : rows)
                if (row.token != nullptr && row.from == state)
                    shapes[s] = {state_shape::pair_ended, 0, 0, {row.token[0], row.token[1]}};
        }
    }
    return shapes;
}

// `keyword_first(u)` says whether a keyword the walk looks for in code begins
// with u; the toggle may not.
template <class Row, std::size_t Rows, class KeywordFirst>
constexpr masked_states find_masked_states(const Row (&rows)[Rows], KeywordFirst keyword_first)
{
    using namespace masked_detail;
    masked_states found;
    for (const Row& row : rows) {
        if (row.token == nullptr || row.from != code_state || row.length != 1 || row.whole_word) continue;
        const unit u = row.token[0];
        if (u == nul || u == lf || u >= 0x7F || keyword_first(u)) continue;
        // is_toggled also asks that this row be the first in code for u.
        if (found.toggled == 0 && is_toggled(rows, row.to, u)) {
            found.toggled = row.to;
            found.toggle = u;
        }
    }
    for (const Row& row : rows)
        if (row.token != nullptr && found.line == 0 && row.to != code_state && row.to != found.toggled &&
            is_line(rows, row.to))
            found.line = row.to;
    if (found.toggled == 0 || found.line == 0) return {};
    for (const Row& row : rows) {
        if (row.token == nullptr) continue;
        const unit u = row.token[0];
        const bool opens = row.from == code_state && row.to == found.line && !keyword_first(u) &&
                           first_in_code(rows, row);
        if (opens && found.line_opener == 0 && one_unit_from_code(row, u, found.line) && exact_unit(u) && u != lf)
            found.line_opener = u;
        if (opens && found.line_word_length == 0 && row.whole_word && row.length > 1 &&
            static_cast<std::size_t>(row.length) <= masked_states::max_line_word) {
            bool letters = true;
            for (std::int32_t k = 0; k < row.length; ++k) letters = letters && is_small_ascii_letter(row.token[k]);
            if (letters) {
                for (std::size_t k = 0; k < found.line_word.size() && row.token[k] != nul; ++k)
                    found.line_word[k] = row.token[k];
                found.line_word_length = static_cast<std::size_t>(row.length);
            }
        }
    }
    found.usable = true;
    return found;
}

}  // namespace corvale

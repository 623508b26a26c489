// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "frame/result_list.hpp"
#include "derived/first_unit_index.hpp"
#include "derived/stop_sets.hpp"
#include "scanners/transition_rows.hpp"
#include "simd/instruction_sets.hpp"
#include "text/unit.hpp"

namespace corvale::c_family {

enum state : std::int32_t {
    code = code_state,
    directive = 2,        // from `#` to the end of the line, with backslash continuations
    line_comment = 3,     // to the end of the line
    block_comment = 4,
    string = 5,
    verbatim_string = 6,  // C# @"...", where "" stands for one quotation mark
    character = 7,
    raw_string = 8,       // C++ R"(...)" with an empty delimiter only
};

struct transition_row {
    std::int32_t from;
    const unit* token;  // folded: matched against the folded text
    std::int32_t length;
    std::int32_t line_increment;  // LFs inside the token that the walk's own count never sees
    std::int32_t to;
};

// Order matters where one token begins another: in a verbatim string the
// doubled quotation mark comes before the closing one. An escape is taken as
// a pair, so that an escaped backslash cannot escape the closing quote. A
// backslash directly before a line end continues a directive; its row takes
// the LF as well and counts it, since the walk's own count never sees it.
// Literals do not end at a line end.
inline constexpr transition_row transitions[] = {
    {code, u"#", 1, 0, directive},
    {directive, u"\\\n", 2, 1, directive},
    {directive, u"\\\r\n", 3, 1, directive},
    {directive, u"\n", 1, 0, code},
    {code, u"//", 2, 0, line_comment},
    {line_comment, u"\n", 1, 0, code},
    {code, u"/*", 2, 0, block_comment},
    {block_comment, u"*/", 2, 0, code},
    {code, u"'", 1, 0, character},
    {character, u"\\\\", 2, 0, character},
    {character, u"\\'", 2, 0, character},
    {character, u"'", 1, 0, code},
    {code, u"\"", 1, 0, string},
    {string, u"\\\\", 2, 0, string},
    {string, u"\\\"", 2, 0, string},
    {string, u"\"", 1, 0, code},
    {code, u"@\"", 2, 0, verbatim_string},
    {verbatim_string, u"\"\"", 2, 0, verbatim_string},
    {verbatim_string, u"\"", 1, 0, code},
    {code, u"r\"(", 3, 0, raw_string},  // folded, so R"( as written matches too
    {raw_string, u")\"", 2, 0, code},
    {0, nullptr, 0, 0, 0},
};

// What a search of the rows unrolled from the table reads (see unrolled_rows.hpp).
constexpr const unit* token_of(const transition_row& row) { return row.token; }
constexpr bool whole_word_of(const transition_row&) { return false; }

static_assert(lengths_agree(transitions, [](const transition_row& row) { return row.token; }));

// The units the walk counts in code, besides what the rows begin with.
inline constexpr unit brackets[] = u"(){}";

// What the walk derives from the rows, so that a new row needs nothing else:
// the rows by first unit, the LFs inside their tokens, where a row leaving
// each state may begin, and where a walk one unit at a time must stop (there
// and, in code, at a bracket).
inline constexpr std::size_t states = state_count(transitions);
inline constexpr auto transition_index = index_transitions<states>(transitions);
inline constexpr auto transition_lfs = transition_lfs_after_first_unit(transitions);
inline constexpr auto row_stops =
    stop_sets_from_rows<states>(transitions, [](const transition_row&) { return false; });
inline constexpr auto stops = [] {
    auto sets = row_stops;
    for (const unit* bracket = brackets; *bracket != nul; ++bracket) sets[code].add_unit(*bracket);
    return sets;
}();

// Appends the line of the last `(` before every function body that opens in
// a non-empty text, folding each unit as it reads it. False when the list
// could not grow.
bool walk(const unit* text, result_list& results) noexcept;

// The same walk skipping with a given instruction set (the portable one when
// the processor lacks it): for tests and benchmarks.
bool walk_with(const unit* text, result_list& results, instruction_set set) noexcept;

namespace reference {

// The same answers from a folded copy of the text, trying every row at
// every unit.
bool walk(const unit* folded, result_list& results) noexcept;

}  // namespace reference

}  // namespace corvale::c_family

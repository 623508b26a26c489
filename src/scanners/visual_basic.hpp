// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "frame/result_list.hpp"
#include "derived/first_unit_index.hpp"
#include "derived/stop_sets.hpp"
#include "scanners/transition_rows.hpp"
#include "simd/instruction_sets.hpp"
#include "text/unit.hpp"

namespace corvale::visual_basic {

enum state : std::int32_t {
    code = code_state,
    comment = 2,  // to the end of the line
    string = 3,
};

struct keyword_row {
    const unit* keyword;  // lower case: matched against the folded text
    std::int32_t length;
    bool closing;  // `end`: the next keyword, however far on, is not reported
};

inline constexpr keyword_row keywords[] = {
    {u"sub", 3, false},
    {u"function", 8, false},
    {u"get", 3, false},
    {u"set", 3, false},
    {u"operator", 8, false},
    {u"end", 3, true},
    {nullptr, 0, false},
};

struct transition_row {
    std::int32_t from;
    const unit* token;
    std::int32_t length;
    bool whole_word;
    std::int32_t to;
};

// The doubled quotation mark comes before the closing one so that it stays
// inside the string.
inline constexpr transition_row transitions[] = {
    {code, u"'", 1, false, comment},
    {code, u"rem", 3, true, comment},
    {comment, u"\n", 1, false, code},
    {code, u"\"", 1, false, string},
    {string, u"\"\"", 2, false, string},
    {string, u"\"", 1, false, code},
    {0, nullptr, 0, false, 0},
};

// What a search of the rows unrolled from a table reads (see unrolled_rows.hpp).
constexpr const unit* token_of(const keyword_row& row) { return row.keyword; }
constexpr bool whole_word_of(const keyword_row&) { return true; }
constexpr const unit* token_of(const transition_row& row) { return row.token; }
constexpr bool whole_word_of(const transition_row& row) { return row.whole_word; }

static_assert(lengths_agree(keywords, [](const keyword_row& row) { return row.keyword; }));
static_assert(lengths_agree(transitions, [](const transition_row& row) { return row.token; }));

// What the walk derives from the rows, so that a new row needs nothing else:
// the rows by first unit, and where a skip over the text must stop in each
// state (wherever a row leaving it may begin and, in code, a keyword).
inline constexpr std::size_t states = state_count(transitions);
inline constexpr auto keyword_index = index_by_first_unit<1>(
    keywords, [](const keyword_row&) { return 0; }, [](const keyword_row& row) { return row.keyword; });
inline constexpr auto transition_index = index_transitions<states>(transitions);
inline constexpr auto transition_lfs = transition_lfs_after_first_unit(transitions);
inline constexpr auto stops = [] {
    auto sets = stop_sets_from_rows<states>(transitions, [](const transition_row& row) { return row.whole_word; });
    for (const keyword_row& row : keywords)
        if (row.keyword != nullptr) sets[code].add_token(row.keyword, true);
    return sets;
}();

// Appends the line of every procedure keyword in a non-empty text, folding
// each unit as it reads it. False when the list could not grow.
bool walk(const unit* text, result_list& results) noexcept;

// The same walk skipping with a given instruction set (the portable one when
// the processor lacks it): for tests and benchmarks.
bool walk_with(const unit* text, result_list& results, instruction_set set) noexcept;

namespace reference {

// The same answers from a folded copy of the text, trying every row at
// every unit.
bool walk(const unit* folded, result_list& results) noexcept;

}  // namespace reference

}  // namespace corvale::visual_basic

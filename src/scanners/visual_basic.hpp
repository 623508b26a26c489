#pragma once

#include <cstdint>

#include "frame/result_list.hpp"
#include "scanners/transition_rows.hpp"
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

static_assert(lengths_agree(keywords, [](const keyword_row& row) { return row.keyword; }));
static_assert(lengths_agree(transitions, [](const transition_row& row) { return row.token; }));

// Appends the line of every procedure keyword in a folded, non-empty text.
// False when the list could not grow.
bool walk(const unit* folded, result_list& results) noexcept;

}  // namespace corvale::visual_basic

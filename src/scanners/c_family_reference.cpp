// SPDX-License-Identifier: MIT
// The straightforward walk: every transition row tried at every unit of the
// folded copy, exactly as the rows read. It is kept as the reference that
// the tests and fuzzers hold the fast walk to.

#include "scanners/c_family.hpp"

#include <cstddef>

#include "scanners/reference_walk.hpp"
#include "text/word_chars.hpp"

namespace corvale::c_family::reference {

namespace {

// Blanks never become the last significant unit, so that `)` and `{` may
// stand on different lines.
bool is_blank(unit u) noexcept { return u == u' ' || u == u'\t' || u == cr || u == lf; }

// An apostrophe right after a letter or digit opens no character literal:
// digit separators such as 1'000'000 stay code. The underscore is not
// alphanumeric here. At the first unit there is nothing before it, so a
// leading apostrophe opens a literal.
bool opens_no_literal(const unit* folded, std::size_t p) noexcept
{
    return folded[p] == u'\'' && p > 0 && is_alnum(folded[p - 1]);
}

}  // namespace

bool walk(const unit* folded, result_list& results) noexcept
{
    std::int32_t state = code;
    std::int32_t paren_depth = 0;
    std::int32_t brace_depth = 0;
    std::int32_t armed_depth = 0;  // 0: looking for a body; else the depth of the body being skipped
    std::int32_t open_paren_line = 0;  // of the most recent `(` in code
    unit last_significant = 0;  // in code; what comment, literal and directive rows take never counts

    return walk_units(folded, [&](walk_position& at) {
        const transition_row* row =
            find_transition(transitions, state, folded, at.p, [&](const transition_row& candidate) {
                return !(candidate.from == code && opens_no_literal(folded, at.p));
            });
        if (row != nullptr) {
            at.line += static_cast<std::uint32_t>(row->line_increment);
            take_transition(*row, state, at);
            return true;
        }
        if (state != code) return true;

        // Surplus closers leave a depth at 0, so that stray ones before a
        // function cannot hide its body.
        const unit c = folded[at.p];
        if (c == u'(') {
            open_paren_line = at.reported_line();
            ++paren_depth;
        } else if (c == u')') {
            if (paren_depth > 0) --paren_depth;
        } else if (c == u'{') {
            ++brace_depth;
        } else if (c == u'}') {
            if (brace_depth > 0) --brace_depth;
        }

        // While armed, nothing inside the reported body (an `if (x) {`, a
        // lambda) is reported until the brace that closes the body itself.
        // Arming depends only on being disarmed, so bodies nested in classes
        // and namespaces are found.
        if (armed_depth != 0) {
            if (armed_depth > 0 && brace_depth < armed_depth) armed_depth = 0;
        } else if (paren_depth == 0 && c == u'{' && last_significant == u')') {
            if (!results.append(open_paren_line)) return false;
            armed_depth = brace_depth;
        }
        if (!is_blank(c)) last_significant = c;
        return true;
    });
}

}  // namespace corvale::c_family::reference

#pragma once

#include <array>
#include <cstddef>

#include "text/stop_set.hpp"

namespace corvale {

// A scanner's stop sets, one per lexical state (indexed by the state's value),
// from its transition rows: in each state a walk must stop wherever a row
// leaving that state may begin. `whole_word(row)` says whether the row's token
// is matched only as a whole word. A scanner adds what its walk itself must
// see (keywords, brackets) to the sets this returns.
template <std::size_t States, class Row, std::size_t Rows, class WholeWord>
constexpr std::array<stop_set, States> stop_sets_from_rows(const Row (&rows)[Rows], WholeWord whole_word)
{
    std::array<stop_set, States> sets{};
    for (const Row& row : rows)
        if (row.token != nullptr) sets[static_cast<std::size_t>(row.from)].add_token(row.token, whole_word(row));
    return sets;
}

}  // namespace corvale

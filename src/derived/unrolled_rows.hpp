// SPDX-License-Identifier: MIT
#pragma once

// A table's rows tried at one position with every row's token compared unit
// by unit in code the compiler writes out from the table: no index to look
// up, no loop over a token's length. The rows are tried in table order, so
// the row found is the one a walk trying every row would take.
//
// A row type provides, found by argument-dependent lookup, `token_of(row)`
// (its folded token) and `whole_word_of(row)` (whether the token is matched
// only as a whole word).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "derived/first_unit_index.hpp"
#include "text/fold.hpp"
#include "text/match.hpp"
#include "text/unit.hpp"

namespace corvale {

// Which rows a search keeps, decided at compile time.
struct every_row {
    template <class Row>
    static constexpr bool keeps(const Row&)
    {
        return true;
    }
};

template <std::int32_t State>
struct rows_leaving {
    template <class Row>
    static constexpr bool keeps(const Row& row)
    {
        return row.from == State;
    }
};

namespace unrolled_detail {

template <const auto& Table, std::size_t R>
constexpr std::size_t token_length()
{
    std::size_t length = 0;
    while (token_of(Table[R])[length] != nul) ++length;
    return length;
}

// The units after the first, folded; the first difference ends the
// comparison, so a token is never compared past the text's NUL.
template <const auto& Table, std::size_t R, std::size_t... K>
bool rest_matches(const unit* text, std::size_t p, std::index_sequence<K...>) noexcept
{
    return ((fold(text[p + 1 + K]) == token_of(Table[R])[1 + K]) && ...);
}

template <const auto& Table, std::size_t R>
bool row_matches(const unit* text, std::size_t p, unit folded) noexcept
{
    constexpr std::size_t length = token_length<Table, R>();
    if (folded != token_of(Table[R])[0]) return false;
    if (!rest_matches<Table, R>(text, p, std::make_index_sequence<length - 1>{})) return false;
    if constexpr (whole_word_of(Table[R]))
        return left_boundary(text, p) && right_boundary(text, p, length);
    else
        return true;
}

template <const auto& Table, class Kept, class Accepts, class OnRow, std::size_t... R>
bool first_row(const unit* text, std::size_t p, unit folded, Accepts accepts, OnRow on_row,
               std::index_sequence<R...>) noexcept
{
    return (((Kept::keeps(Table[R]) && row_matches<Table, R>(text, p, folded) && accepts(Table[R]))
                 ? (on_row(std::integral_constant<std::size_t, R>{}), true)
                 : false) ||
            ...);
}

}  // namespace unrolled_detail

// The first row of `Table` (its last row a sentinel, left out) that
// `Kept::keeps(row)` keeps, whose token matches at p, where the text's unit,
// folded, is `folded`, and that `accepts(row)` (a scanner's own condition),
// handed to `on_row` as a compile-time constant (std::integral_constant), so
// that what follows from the row is compiled for it. False when none matches.
template <const auto& Table, class Kept, class Accepts, class OnRow>
bool on_first_matching_row(const unit* text, std::size_t p, unit folded, Accepts accepts, OnRow on_row) noexcept
{
    constexpr std::size_t rows = std::size(Table) - 1;
    static_assert(rows < no_row, "row numbers are held in a byte");
    return unrolled_detail::first_row<Table, Kept>(text, p, folded, accepts, on_row, std::make_index_sequence<rows>{});
}

// The same row's number; `no_row` when none matches.
template <const auto& Table, class Kept, class Accepts>
std::uint8_t first_matching_row(const unit* text, std::size_t p, unit folded, Accepts accepts) noexcept
{
    std::uint8_t found = no_row;
    on_first_matching_row<Table, Kept>(text, p, folded, accepts, [&](auto row) { found = decltype(row)::value; });
    return found;
}

template <const auto& Table, class Kept>
std::uint8_t first_matching_row(const unit* text, std::size_t p, unit folded) noexcept
{
    return first_matching_row<Table, Kept>(text, p, folded, [](const auto&) { return true; });
}

}  // namespace corvale

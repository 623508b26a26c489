// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/unit.hpp"

namespace corvale {

// A table's rows looked up by lexical state and first unit, computed from the
// rows at compile time: at a position, a walk tries only the rows whose token
// begins with the (folded) unit there, still in table order, so that the first
// row that applies is the one a walk trying every row would take.
// What a search of a table's rows gives when no row applies.
inline constexpr std::uint8_t no_row = 0xFF;

template <std::size_t States, std::size_t Rows>
struct first_unit_index {
    static constexpr std::uint8_t none = no_row;
    static_assert(Rows < none, "row numbers are held in a byte");

    // The first row of a state whose token begins with a unit below 0x80.
    std::array<std::array<std::uint8_t, 0x80>, States> first{};
    // After a row, the next row of the same state beginning with the same unit.
    std::array<std::uint8_t, Rows> next{};
    // Rows beginning with a unit from 0x80 up are tried one by one.
    std::array<bool, States> non_ascii_rows{};
    std::array<std::size_t, Rows> state_of{};
    std::array<unit, Rows> first_unit_of{};

    // Calls `applies(i)` for row i of `state` beginning with `u`, in table order,
    // until it returns true; returns that row's number, or `none`.
    template <class Applies>
    std::uint8_t find(std::size_t state, unit u, Applies applies) const
    {
        if (u < 0x80) {
            for (std::uint8_t i = first[state][u]; i != none; i = next[i])
                if (applies(i)) return i;
        } else if (non_ascii_rows[state]) {
            for (std::size_t i = 0; i < Rows; ++i)
                if (state_of[i] == state && first_unit_of[i] == u && applies(static_cast<std::uint8_t>(i)))
                    return static_cast<std::uint8_t>(i);
        }
        return none;
    }
};

// `state_of(row)` and `token_of(row)` read a row's from-state and folded
// token; a row whose token is null (the sentinel) is left out.
template <std::size_t States, class Row, std::size_t Rows, class StateOf, class TokenOf>
constexpr first_unit_index<States, Rows> index_by_first_unit(const Row (&rows)[Rows], StateOf state_of,
                                                             TokenOf token_of)
{
    first_unit_index<States, Rows> index;
    for (auto& by_unit : index.first) by_unit.fill(index.none);
    index.next.fill(index.none);
    std::array<std::array<std::uint8_t, 0x80>, States> last{};
    for (auto& by_unit : last) by_unit.fill(index.none);

    for (std::size_t i = 0; i < Rows; ++i) {
        const unit* token = token_of(rows[i]);
        if (token == nullptr) continue;
        const auto state = static_cast<std::size_t>(state_of(rows[i]));
        if (state >= States) throw "index_by_first_unit: a state beyond the index";
        const unit u = token[0];
        index.state_of[i] = state;
        index.first_unit_of[i] = u;
        if (u >= 0x80) {
            index.non_ascii_rows[state] = true;
            continue;
        }
        const auto row = static_cast<std::uint8_t>(i);
        if (last[state][u] == index.none)
            index.first[state][u] = row;
        else
            index.next[last[state][u]] = row;
        last[state][u] = row;
    }
    return index;
}

// For each row, the LFs its token holds after its first unit. A walk that
// takes the row steps over them, so its line count never sees them; a
// skipper's count, which sees every LF, takes them back off.
template <class Row, std::size_t Rows, class TokenOf>
constexpr std::array<std::uint32_t, Rows> lfs_after_first_unit(const Row (&rows)[Rows], TokenOf token_of)
{
    std::array<std::uint32_t, Rows> counts{};
    for (std::size_t i = 0; i < Rows; ++i) {
        const unit* token = token_of(rows[i]);
        if (token == nullptr || token[0] == nul) continue;
        for (std::size_t k = 1; token[k] != nul; ++k)
            if (token[k] == lf) ++counts[i];
    }
    return counts;
}

// Both for a transition table, whose rows name their from-state (`from`) and
// their folded token (`token`).
template <std::size_t States, class Row, std::size_t Rows>
constexpr auto index_transitions(const Row (&rows)[Rows])
{
    return index_by_first_unit<States>(
        rows, [](const Row& row) { return row.from; }, [](const Row& row) { return row.token; });
}

template <class Row, std::size_t Rows>
constexpr auto transition_lfs_after_first_unit(const Row (&rows)[Rows])
{
    return lfs_after_first_unit(rows, [](const Row& row) { return row.token; });
}

// One more than the highest state a table names (its states index arrays).
template <class Row, std::size_t Rows>
constexpr std::size_t state_count(const Row (&rows)[Rows])
{
    std::size_t highest = 0;
    for (const Row& row : rows) {
        if (static_cast<std::size_t>(row.from) > highest) highest = static_cast<std::size_t>(row.from);
        if (static_cast<std::size_t>(row.to) > highest) highest = static_cast<std::size_t>(row.to);
    }
    return highest + 1;
}

}  // namespace corvale

// SPDX-License-Identifier: MIT
#pragma once

// Bracket counting and body detection on the units of code that no row took,
// one unit at a time or a group of 64 units at a time from the group's masks.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/result_list.hpp"
#include "simd/bits.hpp"
#include "text/unit.hpp"
#include "simd/skippers.hpp"

namespace corvale::c_family {

constexpr bool is_blank(unit u) noexcept { return u == u' ' || u == u'\t' || u == cr || u == lf; }

// Where a group of units holds brackets, each mask limited to the lanes of
// code that no row took.
struct group_brackets {
    std::uint64_t open_paren = 0;
    std::uint64_t close_paren = 0;
    std::uint64_t open_brace = 0;
    std::uint64_t close_brace = 0;

    group_brackets limited_to(std::uint64_t lanes) const noexcept
    {
        return {open_paren & lanes, close_paren & lanes, open_brace & lanes, close_brace & lanes};
    }
};

// The lowest depth that the brackets `ups` and `downs` (lanes of one
// group, each a bracket that raises or lowers the depth by one) bring a
// depth to, relative to the depth before them: 0, or below where a down
// finds fewer ups before it than downs up to it.
constexpr std::int32_t lowest_by_lanes(std::uint64_t ups, std::uint64_t downs) noexcept
{
    std::int32_t lowest = 0;
    std::int32_t seen = 0;
    for (; downs != 0; downs &= downs - 1) {
        const std::uint64_t before = (downs & (0 - downs)) - 1;
        lowest = std::min(lowest, static_cast<std::int32_t>(count_bits(ups & before)) - ++seen);
    }
    return lowest;
}

// The lowest depth of every sequence of up to eight brackets, by length and
// bits (the first bracket the lowest bit, an up a set bit).
inline constexpr auto lowest_of_sequences = [] {
    std::array<std::array<std::int8_t, 256>, 9> lowest{};
    for (std::size_t length = 0; length <= 8; ++length) {
        for (std::size_t bits = 0; bits < 256; ++bits) {
            int depth = 0;
            int low = 0;
            for (std::size_t i = 0; i < length; ++i) {
                depth += (bits >> i & 1U) != 0 ? 1 : -1;
                low = std::min(low, depth);
            }
            lowest[length][bits] = static_cast<std::int8_t>(low);
        }
    }
    return lowest;
}();

// The same from the sequence of the brackets, eight at a time from the
// table: no branch on where the downs stand. `gather(bits, lanes)` gives the
// bits of `bits` at the set bits of `lanes`, in order, as the lowest bits.
template <class Gather>
std::int32_t lowest_by_sequence(std::uint64_t ups, std::uint64_t downs, Gather gather) noexcept
{
    const std::uint64_t brackets = ups | downs;
    std::uint64_t sequence = gather(ups, brackets);
    auto length = static_cast<std::size_t>(count_bits(brackets));
    if (length <= 8) return lowest_of_sequences[length][sequence];
    std::int32_t lowest = 0;
    std::int32_t depth = 0;
    for (; length != 0; sequence >>= 8) {
        const std::size_t part = std::min<std::size_t>(length, 8);
        const auto bits = static_cast<std::size_t>(sequence & 0xFF);
        lowest = std::min(lowest, depth + lowest_of_sequences[part][bits]);
        depth += 2 * static_cast<std::int32_t>(count_bits(bits)) - static_cast<std::int32_t>(part);
        length -= part;
    }
    return lowest;
}

// How a group walk finds the lowest depth of a group's brackets: from the
// downs one by one, asked only where they could reach the floor, or, where
// the instruction set gathers bits (`Isa::gather_bits`), from the sequence,
// asked also where they could not (a branch on the count of downs that
// brings the depth to 0 is as good as random).
struct lowest_from_lanes {
    static constexpr bool from_sequence = false;
    std::int32_t operator()(std::uint64_t ups, std::uint64_t downs) const noexcept
    {
        return lowest_by_lanes(ups, downs);
    }
};

template <class Isa>
struct lowest_from_sequence {
    static constexpr bool from_sequence = true;
    std::int32_t operator()(std::uint64_t ups, std::uint64_t downs) const noexcept
    {
        return lowest_by_sequence(ups, downs, [](std::uint64_t bits, std::uint64_t lanes) {
            return Isa::gather_bits(bits, lanes);
        });
    }
};

// The brackets of code that no row took: the bodies of functions they open.
class procedure_finder {
public:
    explicit procedure_finder(result_list& results) noexcept : results_(results) {}

    // A unit of code that no row took, at a position whose line
    // `line_of()` gives. The depths never go below 0; while armed, only the
    // brace that brings the depth below the armed depth matters (it can
    // only be a `}`). False when the list could not grow.
    template <class LineOf>
    bool count(unit u, LineOf line_of) noexcept
    {
        if (u == u'(') {
            open_paren_line_ = line_of();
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

    // Whether the last significant unit is `)`: a walk that steps over
    // units of code that begin no row and are no brackets must then look
    // at them, and tell when one is not blank.
    bool after_close_paren() const noexcept { return after_close_paren_; }
    void passed_significant_unit() noexcept { after_close_paren_ = false; }

    // The units of a group's code, `m` limited to them; `significant()`
    // gives the lanes among them that are not blank, `line_of(lane)` the
    // line of a lane, and `lowest` the lowest depth of brackets (see
    // lowest_from_lanes). Brackets are taken one by one only where a body
    // may open or end; elsewhere the depths are counted from the masks.
    template <class Significant, class LineOf, class Lowest>
    bool count_group(const group_brackets& m, Significant significant, LineOf line_of, Lowest lowest) noexcept
    {
        if (armed_depth_ != 0 && !dips(m.open_brace, m.close_brace, brace_depth_ - armed_depth_, lowest)) {
            // Inside a body that no brace here ends: no brace meets the floor
            // or opens a body. Which unit is the last significant one does
            // not matter until the body ends, at a `}`, which is significant
            // itself: the walk leaves it to the group holding that brace.
            brace_depth_ += static_cast<std::int32_t>(count_bits(m.open_brace)) -
                            static_cast<std::int32_t>(count_bits(m.close_brace));
            paren_depth_ = floored(paren_depth_, m.open_paren, m.close_paren, lowest);
        } else {
            const std::uint64_t lanes = significant();
            const std::uint64_t after_paren = m.open_brace & after_close_paren_lanes(m, lanes);
            if (armed_depth_ != 0 || after_paren != 0) {
                if (!count_in_order(m, after_paren, line_of, lowest)) return false;
            } else {
                // No brace here opens a body, and none ends one.
                brace_depth_ = floored(brace_depth_, m.open_brace, m.close_brace, lowest);
                paren_depth_ = floored(paren_depth_, m.open_paren, m.close_paren, lowest);
            }
            if (lanes != 0) after_close_paren_ = (m.close_paren >> highest_lane(lanes) & 1U) != 0;
        }
        // (Whether a group holds a `(` is as good as random.)
        const std::int32_t last_open_line = line_of(highest_lane(m.open_paren | 1));
        open_paren_line_ = select_without_branch(m.open_paren != 0, last_open_line, open_paren_line_);
        return true;
    }

private:
    // The depth after `ups` and `downs` (lanes of one group) from `depth`,
    // never below 0: where they would go below, the floor takes the
    // difference, and they go on from 0.
    template <class Lowest>
    static std::int32_t floored(std::int32_t depth, std::uint64_t ups, std::uint64_t downs, Lowest lowest) noexcept
    {
        const auto down_count = static_cast<std::int32_t>(count_bits(downs));
        const std::int32_t net = static_cast<std::int32_t>(count_bits(ups)) - down_count;
        if (!Lowest::from_sequence && down_count <= depth) return depth + net;
        return std::max(depth, -lowest(ups, downs)) + net;
    }

    // Whether the downs, counted against the ups before them, ever exceed
    // `slack` (lanes of one group). Inside a body, most groups hold fewer
    // downs than that: the branch costs less than the lowest depth even
    // where it is found from the sequence.
    template <class Lowest>
    static bool dips(std::uint64_t ups, std::uint64_t downs, std::int32_t slack, Lowest lowest) noexcept
    {
        if (static_cast<std::int32_t>(count_bits(downs)) <= slack) return false;
        return lowest(ups, downs) < -slack;
    }

    // The lanes whose last significant unit before them is `)`: those right
    // after a `)` and, through a run of blank lanes (or lanes that are not
    // code), the lane that ends the run. Adding a run's first lane to the
    // run carries past its end. Lane 0 first, `|` an LF, a carry moving to
    // the right: the `{` at lane 7 follows `)` across blanks and an LF; the
    // one at lane 16 follows `;`.
    //   text                  f(a) | {x} g() ;{
    //   close_paren           ...1.........1...
    //   blank                 ....111...1...1..
    //   follows               ....1.........1..
    //   (follows & blank) + blank
    //                         .......1..1....1.
    //   result                ....1..1......11.
    //   result & open_brace   .......1.........
    std::uint64_t after_close_paren_lanes(const group_brackets& m, std::uint64_t significant) const noexcept
    {
        const std::uint64_t blank = ~significant;
        const std::uint64_t follows = m.close_paren << 1 | std::uint64_t{after_close_paren_};
        return follows | (((follows & blank) + blank) & ~blank);
    }

    // The braces of `m`, one after the other; `after_paren` holds the `{`
    // whose last significant unit before them is `)`. The parentheses matter
    // only to such a `{`, which opens a body where they leave the depth at 0
    // before it, and to the depth after the group: both come from their masks.
    template <class LineOf, class Lowest>
    bool count_in_order(const group_brackets& m, std::uint64_t after_paren, LineOf line_of, Lowest lowest) noexcept
    {
        std::uint64_t braces = m.open_brace | m.close_brace;
        while (braces != 0) {
            const std::uint64_t bit = braces & (0 - braces);
            braces ^= bit;
            const std::int32_t open_brace = (m.open_brace & bit) != 0;
            const std::int32_t close_brace = open_brace ^ 1;
            brace_depth_ += open_brace - (close_brace & static_cast<std::int32_t>(brace_depth_ > 0));
            if (armed_depth_ == 0 && (after_paren & bit) != 0 &&
                floored(paren_depth_, m.open_paren & (bit - 1), m.close_paren & (bit - 1), lowest) == 0) {
                const std::uint64_t opens = m.open_paren & (bit - 1);
                if (opens != 0) open_paren_line_ = line_of(highest_lane(opens));
                if (!results_.append(open_paren_line_)) return false;
                armed_depth_ = brace_depth_;
            }
            // The depth is never below 0, so this disarms only an armed walk.
            armed_depth_ &= (close_brace & static_cast<std::int32_t>(brace_depth_ < armed_depth_)) - 1;
        }
        paren_depth_ = floored(paren_depth_, m.open_paren, m.close_paren, lowest);
        return true;
    }

    result_list& results_;
    std::int32_t paren_depth_ = 0;
    std::int32_t brace_depth_ = 0;
    std::int32_t armed_depth_ = 0;      // 0: looking for a body; else the depth of the body being skipped
    std::int32_t open_paren_line_ = 0;  // of the most recent `(` in code
    bool after_close_paren_ = false;    // the last significant unit is `)`
};

}  // namespace corvale::c_family

// SPDX-License-Identifier: MIT
#pragma once

// Operations on the masks of a group (bit i for lane i) that the walks and
// the classifications share.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace corvale {

// The number of set bits, without a library call on processors or builds
// that lack an instruction for it.
constexpr unsigned count_bits(std::uint64_t bits) noexcept
{
    bits = bits - ((bits >> 1) & 0x5555555555555555U);
    bits = (bits & 0x3333333333333333U) + ((bits >> 2) & 0x3333333333333333U);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<unsigned>((bits * 0x0101010101010101U) >> 56);
}

// Bit i set when an odd number of the bits 0 to i of `bits` are: the lanes
// from one set bit up to the next, the first included and the second not.
// With the quotation marks of a line as `bits` (lane 0 first, as the text
// reads), the lanes inside the strings, opening marks included:
//   text                  x = "ab" & "c"
//   quotes                ....1..1...1.1
//   prefix_xor(quotes)    ....111....11.
constexpr std::uint64_t prefix_xor(std::uint64_t bits) noexcept
{
    for (unsigned shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
    return bits;
}

// The lanes right after each run of set bits of odd length that ends below
// the top lane. Adding a run's first bit to the run carries to the lane after
// it; a run is odd when that lane's parity differs from its first lane's.
// With the backslashes of a C string as `bits` (lane 0 first; a carry moves
// to the right): the run at lane 2 starts on an even lane and its carry
// lands on an odd one, so it is odd and lane 3 is escaped; the run at lanes
// 5-6 starts on an odd lane and its carry lands on an odd one, so it is even
// and escapes nothing.
//   text                  "a\"b\\"c
//   bits                  ..1..11..
//   firsts                ..1..1...
//   even lanes            1.1.1.1.1
//   bits + even firsts    ...1.11..
//     & ~bits             ...1.....   kept where the lane is odd: lane 3
//   bits + odd firsts     ..1....1.
//     & ~bits             .......1.   kept where the lane is even: none
//   after_odd_runs        ...1.....
constexpr std::uint64_t after_odd_runs(std::uint64_t bits) noexcept
{
    constexpr std::uint64_t even_lanes = 0x5555555555555555U;
    const std::uint64_t firsts = bits & ~(bits << 1);
    const std::uint64_t after_even_firsts = (bits + (firsts & even_lanes)) & ~bits;
    const std::uint64_t after_odd_firsts = (bits + (firsts & ~even_lanes)) & ~bits;
    return (after_even_firsts & ~even_lanes) | (after_odd_firsts & even_lanes);
}

// The lane of the highest set bit of a non-zero mask.
constexpr std::size_t highest_lane(std::uint64_t lanes) noexcept
{
    return static_cast<std::size_t>(std::bit_width(lanes)) - 1;
}

// `when ? chosen : otherwise`, computed from masks. Compilers turn a
// conditional expression back into a branch where they judge that it pays,
// which costs dearly where the text decides the condition and a processor
// often guesses it wrong.
template <class Integer>
constexpr Integer select_without_branch(bool when, Integer chosen, Integer otherwise) noexcept
{
    static_assert(std::is_integral_v<Integer> && sizeof(Integer) >= sizeof(int), "no promotion to int on the way");
    using bits = std::make_unsigned_t<Integer>;
    const bits take = bits{0} - static_cast<bits>(when);
    return static_cast<Integer>((static_cast<bits>(chosen) & take) | (static_cast<bits>(otherwise) & ~take));
}

}  // namespace corvale

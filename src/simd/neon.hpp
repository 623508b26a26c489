// SPDX-License-Identifier: MIT
#pragma once

// NEON (Advanced SIMD) on 64-bit ARM: a packed vector holds 16 units, four
// to a group of 64, as with SSE2, and the classification looks the stop sets
// up in nibble tables with the byte table lookup (TBL). Every AArch64
// processor has these instructions, so a build for it always runs them.
//
// NEON has no movemask: a vector's mask is its lanes ANDed with their bit
// weights and added up (ADDV), and a group's mask adds its four vectors'
// weighted lanes pairwise (ADDP) three times, 64 lanes into 8 bytes, which
// costs about what one vector's mask alone does.

#include <string_view>

#include "frame/result_list.hpp"
#include "simd/portable.hpp"

#if (defined(__aarch64__) && defined(__ARM_NEON)) || defined(_M_ARM64)
#define CORVALE_NEON_SKIPPERS 1
#else
#define CORVALE_NEON_SKIPPERS 0
#endif

#if CORVALE_NEON_SKIPPERS

#include <arm_neon.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "replace/candidate_checks.hpp"
#include "simd/bits.hpp"
#include "simd/group_classification.hpp"
#include "simd/walk_attributes.hpp"
#include "text/unit.hpp"

namespace corvale {

struct neon_vector {
    using type = uint8x16_t;
    static constexpr std::size_t lanes = 16;
    static constexpr bool has_byte_shuffle = true;
    static constexpr bool has_wide_lookup = false;
    static constexpr bool compares_into_masks = false;
    static constexpr bool gathers_bits = false;

    static void leave() {}

    static type zero() { return vdupq_n_u8(0); }
    static type ones() { return vdupq_n_u8(0xFF); }
    static type splat(char b) { return vdupq_n_u8(static_cast<std::uint8_t>(b)); }
    // A 16-entry table, for look_up.
    static type table(const std::array<std::uint8_t, 16>& entries) { return vld1q_u8(entries.data()); }
    // Each lane's entry of `table` at the lane's index (0 to 15; 0 from 16 up,
    // which the nibbles never reach).
    static type look_up(type table, type indexes) { return vqtbl1q_u8(table, indexes); }
    static type low_nibbles(type a) { return vandq_u8(a, vdupq_n_u8(0x0F)); }
    static type high_nibbles(type a) { return vshrq_n_u8(a, 4); }
    static type eq(type a, type b) { return vceqq_u8(a, b); }
    static type bit_or(type a, type b) { return vorrq_u8(a, b); }
    static type bit_and(type a, type b) { return vandq_u8(a, b); }
    // ~a & b, as the x86 sets have it (NEON's BIC is a & ~b).
    static type and_not(type a, type b) { return vbicq_u8(b, a); }
    static type fold(type a) { return vorrq_u8(a, vdupq_n_u8(0x20)); }

    // Lane i's bit weight, 1 << (i % 8), for adding lanes up into masks.
    static type bit_weights()
    {
        static constexpr std::uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        return vld1q_u8(weights);
    }
    // Bit i set where lane i's top bit is: for example lanes FF 00 FF FF 00
    // ... (the rest 00) keep weights 01 00 04 08 00 ..., which add up to
    // 0b1101 in the low half; the high half's sum is the mask's high byte.
    static std::uint32_t mask(type a)
    {
        const type weighted = vandq_u8(vcltzq_s8(vreinterpretq_s8_u8(a)), bit_weights());
        return std::uint32_t{vaddv_u8(vget_low_u8(weighted))} |
               std::uint32_t{vaddv_u8(vget_high_u8(weighted))} << 8;
    }
    static std::uint32_t equal_lanes(type a, type b) { return mask(eq(a, b)); }

    // A group's mask from its four vectors of lanes (each lane all ones or
    // all zeros; see group_classification.inl), kept until the end and then
    // added pairwise: ADDP of vectors 0 and 1 leaves in each byte the sum of
    // two neighbouring lanes' weights, vector 0's in the low half, 1's in
    // the high; with the same for 2 and 3, two more ADDPs leave each byte
    // the sum of eight lanes, bytes 0 to 7 the mask of lanes 0 to 63.
    struct group_mask_parts {
        type lanes[4];
    };
    static group_mask_parts with_lanes(group_mask_parts parts, std::size_t k, type lanes)
    {
        parts.lanes[k] = lanes;
        return parts;
    }
    static std::uint64_t group_mask_of(const group_mask_parts& parts)
    {
        const type weights = bit_weights();
        const type low = vpaddq_u8(vandq_u8(parts.lanes[0], weights), vandq_u8(parts.lanes[1], weights));
        const type high = vpaddq_u8(vandq_u8(parts.lanes[2], weights), vandq_u8(parts.lanes[3], weights));
        const type quarters = vpaddq_u8(low, high);
        return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
    }

    static bool any(type a) { return vmaxvq_u8(a) != 0; }
    static unsigned count(std::uint64_t bits) { return static_cast<unsigned>(std::popcount(bits)); }
    // The carry-less multiplication (PMULL) belongs to an extension some
    // processors lack: the shifts of bits.hpp.
    static std::uint64_t prefix_xor(std::uint64_t bits) { return corvale::prefix_xor(bits); }
    // 0x7F and every byte from 0x80 up.
    static type non_ascii(type a) { return vorrq_u8(vceqq_u8(a, vdupq_n_u8(0x7F)), vcgeq_u8(a, vdupq_n_u8(0x80))); }
    static type in_range(type a, char low, char high)
    {
        return vcleq_u8(vsubq_u8(a, splat(low)), splat(static_cast<char>(high - low)));
    }
    static type ascii_word(type bytes, type folded)
    {
        return bit_or(bit_or(in_range(bytes, '0', '9'), in_range(folded, 'a', 'z')), eq(bytes, splat('_')));
    }
    // Lane i holds a's lane i + N; the last N lanes hold following's first N.
    template <int N>
    static type lanes_on(type a, type following)
    {
        return vextq_u8(a, following, N);
    }
    static type next_lanes(type a, type following) { return lanes_on<1>(a, following); }
    // Lane i holds a's lane i - 1; the first lane holds preceding's last.
    static type previous_lanes(type a, type preceding) { return lanes_on<15>(preceding, a); }
    static type last_lane() { return vsetq_lane_u8(0xFF, zero(), 15); }
    static type last_two_lanes() { return vsetq_lane_u8(0xFF, last_lane(), 14); }
    CORVALE_READS_WHOLE_BLOCKS static type load_block(const unit* block)
    {
        return vld1q_u8(reinterpret_cast<const std::uint8_t*>(block));
    }
    // A NUL in the block's 16-bit lanes from `from` on: each unit's answer
    // narrowed to a byte, the eight bytes read as one word.
    static bool holds_nul(type block, std::size_t from)
    {
        const uint8x8_t nuls = vmovn_u16(vceqq_u16(vreinterpretq_u16_u8(block), vdupq_n_u16(0)));
        return (vget_lane_u64(vreinterpret_u64_u8(nuls), 0) >> (8 * from)) != 0;
    }
    // Signed saturation, as the x86 sets pack (see group_classification.hpp).
    static type pack(type low, type high)
    {
        return vreinterpretq_u8_s8(
            vcombine_s8(vqmovn_s16(vreinterpretq_s16_u8(low)), vqmovn_s16(vreinterpretq_s16_u8(high))));
    }
    // Whole units, for searching the text itself.
    static type splat_unit(unit u) { return vreinterpretq_u8_u16(vdupq_n_u16(u)); }
    static type eq_units(type a, type b)
    {
        return vreinterpretq_u8_u16(vceqq_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
    }
    static type load_units(const unit* at) { return vld1q_u8(reinterpret_cast<const std::uint8_t*>(at)); }
    static void store_units(unit* to, type a) { vst1q_u8(reinterpret_cast<std::uint8_t*>(to), a); }
    static void store(std::uint8_t* to, type a) { vst1q_u8(to, a); }
    static type load_packed(const std::uint8_t* from) { return vld1q_u8(from); }
};

namespace neon {
using vector = neon_vector;
#define CORVALE_GROUP_TARGET
#include "simd/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace neon

namespace replacement::neon {
using vector = neon_vector;
#define CORVALE_SEARCH_TARGET
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace replacement::neon

}  // namespace corvale

#endif  // CORVALE_NEON_SKIPPERS

namespace corvale {

// A registry entry (see instruction_set_registry.hpp).
struct neon_set {
    static constexpr std::string_view name = "NEON";
    static constexpr std::string_view identifier = "neon";
    using narrower = portable_set;
    static constexpr bool built = CORVALE_NEON_SKIPPERS != 0;
#if CORVALE_NEON_SKIPPERS
    // Every AArch64 processor has it.
    static bool supported() noexcept { return true; }

    template <class Walk, const auto& Stops>
    CORVALE_WHOLE_WALK static bool walk(const unit* text, result_list& results) noexcept
    {
        return Walk::template run<group_skipper<neon::groups, Stops>>(text, results);
    }

    using search = replacement::neon::search;
#endif
};

}  // namespace corvale

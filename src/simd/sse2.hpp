// SPDX-License-Identifier: MIT
#pragma once

// SSE2: a packed vector holds 16 units, four to a group of 64, and the
// classification compares each stop rule's units (SSE2 has no byte shuffle).

#include <string_view>

#include "frame/result_list.hpp"
#include "simd/portable.hpp"
#include "simd/x86_processor.hpp"

#if CORVALE_X86_SKIPPERS

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "replace/candidate_checks.hpp"
#include "simd/group_classification.hpp"
#include "simd/x86_targets.hpp"
#include "text/unit.hpp"

namespace corvale {

// The vector operations of the set: a packed vector holds one byte per unit
// of two loaded blocks (see group_classification.hpp).
struct sse2_vector {
    using type = __m128i;
    static constexpr std::size_t lanes = 16;
    static constexpr bool has_byte_shuffle = false;  // SSSE3 brought it
    static constexpr bool has_wide_lookup = false;  // AVX-512 VBMI brought it
    static constexpr bool compares_into_masks = false;
    static constexpr bool gathers_bits = false;

    // Nothing to clear: these instructions leave the upper halves of the
    // vector registers alone.
    static void leave() {}

    CORVALE_TARGET_SSE2 static type zero() { return _mm_setzero_si128(); }
    CORVALE_TARGET_SSE2 static type ones() { return _mm_set1_epi8(-1); }
    CORVALE_TARGET_SSE2 static type splat(char b) { return _mm_set1_epi8(b); }
    CORVALE_TARGET_SSE2 static type eq(type a, type b) { return _mm_cmpeq_epi8(a, b); }
    CORVALE_TARGET_SSE2 static type bit_or(type a, type b) { return _mm_or_si128(a, b); }
    CORVALE_TARGET_SSE2 static type bit_and(type a, type b) { return _mm_and_si128(a, b); }
    CORVALE_TARGET_SSE2 static type and_not(type a, type b) { return _mm_andnot_si128(a, b); }
    CORVALE_TARGET_SSE2 static type fold(type a) { return _mm_or_si128(a, splat(0x20)); }
    CORVALE_TARGET_SSE2 static std::uint32_t mask(type a)
    {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(a));
    }
    CORVALE_TARGET_SSE2 static std::uint32_t equal_lanes(type a, type b) { return mask(eq(a, b)); }
    // A group's mask from its vectors of lanes (each lane's top bit), built
    // vector by vector in the group's order: `with_lanes` adds vector k to
    // the parts so far, `group_mask_of` gives the mask. Each vector's mask
    // is taken as it comes, so that no vector waits in a register for the
    // others.
    using group_mask_parts = std::uint64_t;
    CORVALE_TARGET_SSE2 static group_mask_parts with_lanes(group_mask_parts parts, std::size_t k, type lanes)
    {
        // (A compound assignment: with `return parts | ...` GCC 12 keeps more
        // vectors in registers in the loops that call this, and spills.)
        parts |= std::uint64_t{mask(lanes)} << (k * 16);
        return parts;
    }
    static std::uint64_t group_mask_of(group_mask_parts parts) { return parts; }
    // Whether any bit of `a` is set.
    CORVALE_TARGET_SSE2 static bool any(type a) { return mask(a) != 0; }
    // SSE2 processors need not have an instruction for these.
    CORVALE_TARGET_SSE2 static unsigned count(std::uint64_t bits) { return count_bits(bits); }
    CORVALE_TARGET_SSE2 static std::uint64_t prefix_xor(std::uint64_t bits) { return corvale::prefix_xor(bits); }
    // 0x7F and every byte from 0x80 up (negative as signed bytes).
    CORVALE_TARGET_SSE2 static type non_ascii(type a)
    {
        return _mm_or_si128(eq(a, splat(0x7F)), _mm_cmplt_epi8(a, zero()));
    }
    CORVALE_TARGET_SSE2 static type in_range(type a, char low, char high)
    {
        const type offset = _mm_sub_epi8(a, splat(low));
        return eq(_mm_min_epu8(offset, splat(static_cast<char>(high - low))), offset);
    }
    CORVALE_TARGET_SSE2 static type ascii_word(type bytes, type folded)
    {
        return bit_or(bit_or(in_range(bytes, '0', '9'), in_range(folded, 'a', 'z')), eq(bytes, splat('_')));
    }
    // Lane i holds a's lane i + N; the last N lanes hold following's first N.
    template <int N>
    CORVALE_TARGET_SSE2 static type lanes_on(type a, type following)
    {
        return _mm_or_si128(_mm_srli_si128(a, N), _mm_slli_si128(following, 16 - N));
    }
    CORVALE_TARGET_SSE2 static type next_lanes(type a, type following) { return lanes_on<1>(a, following); }
    // Lane i holds a's lane i - 1; the first lane holds preceding's last.
    CORVALE_TARGET_SSE2 static type previous_lanes(type a, type preceding)
    {
        return _mm_or_si128(_mm_slli_si128(a, 1), _mm_srli_si128(preceding, 15));
    }
    CORVALE_TARGET_SSE2 static type last_lane()
    {
        return _mm_set_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    CORVALE_TARGET_SSE2 static type last_two_lanes()
    {
        return _mm_set_epi8(-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    CORVALE_TARGET_SSE2 CORVALE_READS_WHOLE_BLOCKS static type load_block(const unit* block)
    {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    }
    // A NUL in the block's 16-bit lanes from `from` on.
    CORVALE_TARGET_SSE2 static bool holds_nul(type block, std::size_t from)
    {
        const auto bytes = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, zero())));
        return (bytes >> (2 * from)) != 0;
    }
    CORVALE_TARGET_SSE2 static type pack(type low, type high) { return _mm_packs_epi16(low, high); }
    // Whole units, for searching the text itself.
    CORVALE_TARGET_SSE2 static type splat_unit(unit u) { return _mm_set1_epi16(static_cast<short>(u)); }
    CORVALE_TARGET_SSE2 static type eq_units(type a, type b) { return _mm_cmpeq_epi16(a, b); }
    CORVALE_TARGET_SSE2 static type load_units(const unit* at)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    CORVALE_TARGET_SSE2 static void store_units(unit* to, type a)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
    }
    CORVALE_TARGET_SSE2 static void store(std::uint8_t* to, type a)
    {
        _mm_store_si128(reinterpret_cast<__m128i*>(to), a);
    }
    CORVALE_TARGET_SSE2 static type load_packed(const std::uint8_t* from)
    {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
    }
};

namespace sse2 {
using vector = sse2_vector;
#define CORVALE_GROUP_TARGET CORVALE_TARGET_SSE2
#include "simd/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace sse2

namespace replacement::sse2 {
using vector = sse2_vector;
#define CORVALE_SEARCH_TARGET CORVALE_TARGET_SSE2
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace replacement::sse2

}  // namespace corvale

#endif  // CORVALE_X86_SKIPPERS

namespace corvale {

// A registry entry (see instruction_set_registry.hpp).
struct sse2_set {
    static constexpr std::string_view name = "SSE2";
    static constexpr std::string_view identifier = "sse2";
    using narrower = portable_set;
    static constexpr bool built = CORVALE_X86_SKIPPERS != 0;
#if CORVALE_X86_SKIPPERS
    static bool supported() noexcept { return x86_processor().sse2; }

    template <class Walk, const auto& Stops>
    CORVALE_TARGET_SSE2 CORVALE_WHOLE_WALK static bool walk(const unit* text, result_list& results) noexcept
    {
        return Walk::template run<group_skipper<sse2::groups, Stops>>(text, results);
    }

    using search = replacement::sse2::search;
#endif
};

}  // namespace corvale

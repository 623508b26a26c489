// SPDX-License-Identifier: MIT
#pragma once

// AVX2: a packed vector holds 32 units, two to a group of 64, and the
// classification looks the stop sets up in nibble tables (a byte shuffle).
// AVX2 with BMI2 is the same set with a fast PEXT, for walks that gather bits.

#include "simd/sse2.hpp"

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

struct avx2_vector {
    using type = __m256i;
    static constexpr std::size_t lanes = 32;
    static constexpr bool has_byte_shuffle = true;
    static constexpr bool has_wide_lookup = false;  // AVX-512 VBMI brought it
    static constexpr bool compares_into_masks = false;
    // BMI2 brought it, but some AVX2 processors take hundreds of cycles for it.
    static constexpr bool gathers_bits = false;

    // Clears the registers' upper halves before code built without AVX runs:
    // while they are in use, every legacy SSE instruction after them (ours,
    // or the host's once we return) waits on them, several times slower.
    CORVALE_TARGET_AVX2 static void leave() { _mm256_zeroupper(); }

    CORVALE_TARGET_AVX2 static type zero() { return _mm256_setzero_si256(); }
    CORVALE_TARGET_AVX2 static type ones() { return _mm256_set1_epi8(-1); }
    // A 16-entry table in both 128-bit halves, for look_up.
    CORVALE_TARGET_AVX2 static type table(const std::array<std::uint8_t, 16>& entries)
    {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
    }
    // Each lane's entry of `table` at the lane's index (0 to 15; 0 from 0x80 up).
    CORVALE_TARGET_AVX2 static type look_up(type table, type indexes) { return _mm256_shuffle_epi8(table, indexes); }
    CORVALE_TARGET_AVX2 static type low_nibbles(type a) { return _mm256_and_si256(a, splat(0x0F)); }
    CORVALE_TARGET_AVX2 static type high_nibbles(type a)
    {
        return _mm256_and_si256(_mm256_srli_epi16(a, 4), splat(0x0F));
    }
    CORVALE_TARGET_AVX2 static type splat(char b) { return _mm256_set1_epi8(b); }
    CORVALE_TARGET_AVX2 static type eq(type a, type b) { return _mm256_cmpeq_epi8(a, b); }
    CORVALE_TARGET_AVX2 static type bit_or(type a, type b) { return _mm256_or_si256(a, b); }
    CORVALE_TARGET_AVX2 static type bit_and(type a, type b) { return _mm256_and_si256(a, b); }
    CORVALE_TARGET_AVX2 static type and_not(type a, type b) { return _mm256_andnot_si256(a, b); }
    CORVALE_TARGET_AVX2 static type fold(type a) { return _mm256_or_si256(a, splat(0x20)); }
    CORVALE_TARGET_AVX2 static std::uint32_t mask(type a)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(a));
    }
    CORVALE_TARGET_AVX2 static std::uint32_t equal_lanes(type a, type b) { return mask(eq(a, b)); }
    // A group's mask, vector by vector, as SSE2 builds it (see sse2_vector).
    using group_mask_parts = std::uint64_t;
    CORVALE_TARGET_AVX2 static group_mask_parts with_lanes(group_mask_parts parts, std::size_t k, type lanes)
    {
        parts |= std::uint64_t{mask(lanes)} << (k * 32);
        return parts;
    }
    static std::uint64_t group_mask_of(group_mask_parts parts) { return parts; }
    CORVALE_TARGET_AVX2 static bool any(type a) { return _mm256_testz_si256(a, a) == 0; }
    CORVALE_TARGET_AVX2 static unsigned count(std::uint64_t bits)
    {
        return static_cast<unsigned>(std::popcount(bits));
    }
    // A carry-less multiplication by all ones.
    CORVALE_TARGET_AVX2 static std::uint64_t prefix_xor(std::uint64_t bits)
    {
        const __m128i product =
            _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
        std::uint64_t low;  // through memory: 32-bit x86 has no move of 64 bits to a general register
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&low), product);
        return low;
    }
    CORVALE_TARGET_AVX2 static type non_ascii(type a)
    {
        return _mm256_or_si256(eq(a, splat(0x7F)), _mm256_cmpgt_epi8(zero(), a));
    }
    CORVALE_TARGET_AVX2 static type in_range(type a, char low, char high)
    {
        const type offset = _mm256_sub_epi8(a, splat(low));
        return eq(_mm256_min_epu8(offset, splat(static_cast<char>(high - low))), offset);
    }
    CORVALE_TARGET_AVX2 static type ascii_word(type bytes, type folded)
    {
        return bit_or(bit_or(in_range(bytes, '0', '9'), in_range(folded, 'a', 'z')), eq(bytes, splat('_')));
    }
    // The shifts work within 128-bit halves; the permutation supplies the
    // byte that crosses from one half, or one vector, to the next.
    template <int N>
    CORVALE_TARGET_AVX2 static type lanes_on(type a, type following)
    {
        return _mm256_alignr_epi8(_mm256_permute2x128_si256(a, following, 0x21), a, N);
    }
    CORVALE_TARGET_AVX2 static type next_lanes(type a, type following) { return lanes_on<1>(a, following); }
    CORVALE_TARGET_AVX2 static type previous_lanes(type a, type preceding)
    {
        return _mm256_alignr_epi8(a, _mm256_permute2x128_si256(preceding, a, 0x21), 15);
    }
    CORVALE_TARGET_AVX2 static type last_lane()
    {
        return _mm256_set_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    CORVALE_TARGET_AVX2 static type last_two_lanes()
    {
        return _mm256_set_epi8(-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    CORVALE_TARGET_AVX2 CORVALE_READS_WHOLE_BLOCKS static type load_block(const unit* block)
    {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
    }
    CORVALE_TARGET_AVX2 static bool holds_nul(type block, std::size_t from)
    {
        const auto bytes = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(block, zero())));
        return (static_cast<std::uint64_t>(bytes) >> (2 * from)) != 0;
    }
    // packs works within 128-bit halves; the permutation restores text order.
    CORVALE_TARGET_AVX2 static type pack(type low, type high)
    {
        return _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
    }
    CORVALE_TARGET_AVX2 static type splat_unit(unit u) { return _mm256_set1_epi16(static_cast<short>(u)); }
    CORVALE_TARGET_AVX2 static type eq_units(type a, type b) { return _mm256_cmpeq_epi16(a, b); }
    CORVALE_TARGET_AVX2 static type load_units(const unit* at)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    CORVALE_TARGET_AVX2 static void store_units(unit* to, type a)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a);
    }
    CORVALE_TARGET_AVX2 static void store(std::uint8_t* to, type a)
    {
        _mm256_store_si256(reinterpret_cast<__m256i*>(to), a);
    }
    CORVALE_TARGET_AVX2 static type load_packed(const std::uint8_t* from)
    {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(from));
    }
};

#if CORVALE_X86_64_SKIPPERS
// AVX2 where BMI2's PEXT is fast: the same vectors, and the bits of one mask
// gathered at the lanes of another in one instruction.
struct avx2_bmi2_vector : avx2_vector {
    static constexpr bool gathers_bits = true;

    // The bits of `bits` at the set bits of `lanes`, in order, as the lowest bits.
    CORVALE_TARGET_AVX2_BMI2 static std::uint64_t gather_bits(std::uint64_t bits, std::uint64_t lanes)
    {
        return _pext_u64(bits, lanes);
    }
};
#endif

namespace avx2 {
using vector = avx2_vector;
#define CORVALE_GROUP_TARGET CORVALE_TARGET_AVX2
#include "simd/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace avx2

namespace replacement::avx2 {
using vector = avx2_vector;
#define CORVALE_SEARCH_TARGET CORVALE_TARGET_AVX2
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace replacement::avx2

#if CORVALE_X86_64_SKIPPERS
namespace avx2_bmi2 {
using vector = avx2_bmi2_vector;
#define CORVALE_GROUP_TARGET CORVALE_TARGET_AVX2_BMI2
#include "simd/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace avx2_bmi2
#endif

}  // namespace corvale

#endif  // CORVALE_X86_SKIPPERS

namespace corvale {

// Registry entries (see instruction_set_registry.hpp).
struct avx2_set {
    static constexpr std::string_view name = "AVX2";
    static constexpr std::string_view identifier = "avx2";
    using narrower = sse2_set;
    static constexpr bool built = CORVALE_X86_SKIPPERS != 0;
#if CORVALE_X86_SKIPPERS
    static bool supported() noexcept { return x86_processor().avx2; }

    template <class Walk, const auto& Stops>
    CORVALE_TARGET_AVX2 CORVALE_WHOLE_WALK static bool walk(const unit* text, result_list& results) noexcept
    {
        const bool walked = Walk::template run<group_skipper<avx2::groups, Stops>>(text, results);
        avx2_vector::leave();  // not every build of the walk clears them on its own
        return walked;
    }

    using search = replacement::avx2::search;
#endif
};

struct avx2_bmi2_set {
    static constexpr std::string_view name = "AVX2+BMI2";
    static constexpr std::string_view identifier = "avx2_bmi2";
    using narrower = avx2_set;
    // A walk that gathers no bits runs the AVX2 build (see skipping_walk.hpp).
    static constexpr bool adds_only_bit_gathering = true;
    static constexpr bool built = CORVALE_X86_64_SKIPPERS != 0;
#if CORVALE_X86_64_SKIPPERS
    static bool supported() noexcept { return x86_processor().avx2_bmi2; }

    template <class Walk, const auto& Stops>
    CORVALE_TARGET_AVX2_BMI2 CORVALE_WHOLE_WALK static bool walk(const unit* text, result_list& results) noexcept
    {
        const bool walked = Walk::template run<group_skipper<avx2_bmi2::groups, Stops>>(text, results);
        avx2_vector::leave();
        return walked;
    }

    // The search gathers no bits.
    using search = replacement::avx2::search;
#endif
};

}  // namespace corvale

// SPDX-License-Identifier: MIT
#pragma once

// AVX-512 (F, BW and VBMI): a packed vector holds a whole group of 64 units,
// and the classification looks the stop sets up in tables of 128 bytes.
// 64-bit builds only.

#include "simd/avx2.hpp"

#if CORVALE_X86_64_SKIPPERS

namespace corvale {

// AVX-512 (F, BW and VBMI, with BMI2): a packed vector holds a whole group,
// so each step of a classification runs once a group, and comparisons give
// the group's mask at once. The few steps written for byte vectors turn
// masks back into vectors.
struct avx512_vector {
    using type = __m512i;
    static constexpr std::size_t lanes = 64;
    static constexpr bool has_byte_shuffle = true;
    static constexpr bool has_wide_lookup = true;
    static constexpr bool compares_into_masks = true;
    static constexpr bool gathers_bits = true;  // every AVX-512 processor has BMI2

    // Clears the upper parts of the registers (see avx2_vector::leave).
    CORVALE_TARGET_AVX512 static void leave() { _mm256_zeroupper(); }

    CORVALE_TARGET_AVX512 static type zero() { return _mm512_setzero_si512(); }
    CORVALE_TARGET_AVX512 static type ones() { return _mm512_set1_epi8(-1); }
    CORVALE_TARGET_AVX512 static type splat(char b) { return _mm512_set1_epi8(b); }
    // (The masked forms of some operations here: GCC 12's plain ones read an
    // undefined vector, which it warns about.)
    // A 16-entry table in each 128-bit quarter, for look_up.
    CORVALE_TARGET_AVX512 static type table(const std::array<std::uint8_t, 16>& entries)
    {
        const __m128i quarter = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data()));
        return _mm512_maskz_broadcast_i32x4(0xFFFF, quarter);
    }
    CORVALE_TARGET_AVX512 static type look_up(type table, type indexes) { return _mm512_shuffle_epi8(table, indexes); }
    CORVALE_TARGET_AVX512 static type low_nibbles(type a) { return _mm512_and_si512(a, splat(0x0F)); }
    CORVALE_TARGET_AVX512 static type high_nibbles(type a)
    {
        return _mm512_and_si512(_mm512_srli_epi16(a, 4), splat(0x0F));
    }
    // Each lane's entry of a 128-entry table, by the lane's low seven bits.
    CORVALE_TARGET_AVX512 static type wide_look_up(const std::array<std::uint8_t, 128>& table, type indexes)
    {
        return _mm512_permutex2var_epi8(_mm512_loadu_si512(table.data()), indexes,
                                        _mm512_loadu_si512(table.data() + 64));
    }
    CORVALE_TARGET_AVX512 static type from_mask(std::uint64_t m) { return _mm512_movm_epi8(m); }
    CORVALE_TARGET_AVX512 static std::uint64_t mask(type a) { return _mm512_movepi8_mask(a); }
    // A group's mask from its one vector of lanes (each lane's top bit), as
    // the sets of smaller vectors build it (see sse2_vector).
    using group_mask_parts = std::uint64_t;
    CORVALE_TARGET_AVX512 static group_mask_parts with_lanes(group_mask_parts, std::size_t, type lanes)
    {
        return mask(lanes);
    }
    static std::uint64_t group_mask_of(group_mask_parts parts) { return parts; }
    CORVALE_TARGET_AVX512 static std::uint64_t equal_lanes(type a, type b) { return _mm512_cmpeq_epi8_mask(a, b); }
    // The lanes where `a` and `b` share a set bit.
    CORVALE_TARGET_AVX512 static std::uint64_t test(type a, type b) { return _mm512_test_epi8_mask(a, b); }
    CORVALE_TARGET_AVX512 static type eq(type a, type b) { return from_mask(equal_lanes(a, b)); }
    CORVALE_TARGET_AVX512 static type bit_or(type a, type b) { return _mm512_or_si512(a, b); }
    CORVALE_TARGET_AVX512 static type bit_and(type a, type b) { return _mm512_and_si512(a, b); }
    CORVALE_TARGET_AVX512 static type and_not(type a, type b) { return _mm512_andnot_si512(a, b); }
    CORVALE_TARGET_AVX512 static type fold(type a) { return _mm512_or_si512(a, splat(0x20)); }
    CORVALE_TARGET_AVX512 static bool any(type a) { return test(a, a) != 0; }
    CORVALE_TARGET_AVX512 static unsigned count(std::uint64_t bits) { return avx2_vector::count(bits); }
    // The bits of `bits` at the set bits of `lanes`, in order, as the lowest bits.
    CORVALE_TARGET_AVX512 static std::uint64_t gather_bits(std::uint64_t bits, std::uint64_t lanes)
    {
        return _pext_u64(bits, lanes);
    }
    CORVALE_TARGET_AVX512 static std::uint64_t prefix_xor(std::uint64_t bits)
    {
        return avx2_vector::prefix_xor(bits);
    }
    CORVALE_TARGET_AVX512 static std::uint64_t in_range_lanes(type a, char low, char high)
    {
        return _mm512_cmple_epu8_mask(_mm512_sub_epi8(a, splat(low)), splat(static_cast<char>(high - low)));
    }
    CORVALE_TARGET_AVX512 static type in_range(type a, char low, char high)
    {
        return from_mask(in_range_lanes(a, low, high));
    }
    CORVALE_TARGET_AVX512 static std::uint64_t non_ascii_lanes(type a) { return equal_lanes(a, splat(0x7F)) | mask(a); }
    CORVALE_TARGET_AVX512 static type non_ascii(type a) { return from_mask(non_ascii_lanes(a)); }
    CORVALE_TARGET_AVX512 static std::uint64_t ascii_word_lanes(type bytes, type folded)
    {
        return in_range_lanes(bytes, '0', '9') | in_range_lanes(folded, 'a', 'z') | equal_lanes(bytes, splat('_'));
    }
    CORVALE_TARGET_AVX512 static type ascii_word(type bytes, type folded)
    {
        return from_mask(ascii_word_lanes(bytes, folded));
    }
    // Lane i holds a's lane i + N; the last N lanes hold following's first N.
    template <int N>
    CORVALE_TARGET_AVX512 static type lanes_on(type a, type following)
    {
        const type from = _mm512_add_epi8(_mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49,
                                                          48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34,
                                                          33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
                                                          18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                                          1, 0),
                                         splat(N));
        return _mm512_permutex2var_epi8(a, from, following);
    }
    CORVALE_TARGET_AVX512 static type next_lanes(type a, type following) { return lanes_on<1>(a, following); }
    // Lane i holds a's lane i - 1; the first lane holds preceding's last.
    CORVALE_TARGET_AVX512 static type previous_lanes(type a, type preceding) { return lanes_on<63>(preceding, a); }
    // `a` with its last N lanes all ones.
    template <int N>
    CORVALE_TARGET_AVX512 static type with_last_lanes(type a)
    {
        return _mm512_mask_mov_epi8(a, ~std::uint64_t{0} << (lanes - N), ones());
    }
    CORVALE_TARGET_AVX512 static type last_lane() { return with_last_lanes<1>(zero()); }
    CORVALE_TARGET_AVX512 static type last_two_lanes() { return with_last_lanes<2>(zero()); }
    CORVALE_TARGET_AVX512 CORVALE_READS_WHOLE_BLOCKS static type load_block(const unit* block)
    {
        return _mm512_load_si512(block);
    }
    CORVALE_TARGET_AVX512 static bool holds_nul(type block, std::size_t from)
    {
        return (std::uint64_t{_mm512_cmpeq_epi16_mask(block, zero())} >> from) != 0;
    }
    // Every unit from 0x80 up becomes 0x80, which the tables of 128 entries,
    // reading only a byte's low seven bits, look up at entry 0 (see
    // byte_tables); a byte from 0x81 up would stand for the ASCII unit of its
    // low seven bits.
    // packus works within 128-bit quarters; the permutation restores text
    // order.
    CORVALE_TARGET_AVX512 static type pack(type low, type high)
    {
        const type limit = _mm512_set1_epi16(0x80);
        return _mm512_maskz_permutexvar_epi64(
            0xFF, _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0),
            _mm512_packus_epi16(_mm512_min_epu16(low, limit), _mm512_min_epu16(high, limit)));
    }
    CORVALE_TARGET_AVX512 static void store(std::uint8_t* to, type a) { _mm512_storeu_si512(to, a); }
    CORVALE_TARGET_AVX512 static type load_packed(const std::uint8_t* from) { return _mm512_loadu_si512(from); }
};

namespace avx512 {
using vector = avx512_vector;
#define CORVALE_GROUP_TARGET CORVALE_TARGET_AVX512
#include "simd/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace avx512

}  // namespace corvale

#endif  // CORVALE_X86_64_SKIPPERS

namespace corvale {

// A registry entry (see instruction_set_registry.hpp).
struct avx512_set {
    static constexpr std::string_view name = "AVX-512";
    static constexpr std::string_view identifier = "avx512";
    using narrower = avx2_bmi2_set;
    static constexpr bool built = CORVALE_X86_64_SKIPPERS != 0;
#if CORVALE_X86_64_SKIPPERS
    static bool supported() noexcept { return x86_processor().avx512; }

    template <class Walk, const auto& Stops>
    CORVALE_TARGET_AVX512 CORVALE_WHOLE_WALK static bool walk(const unit* text, result_list& results) noexcept
    {
        const bool walked = Walk::template run<group_skipper<avx512::groups, Stops>>(text, results);
        avx512_vector::leave();
        return walked;
    }

    // The search compares whole units, two blocks a step: AVX-512 would only
    // widen the blocks.
    using search = replacement::avx2::search;
#endif
};

}  // namespace corvale

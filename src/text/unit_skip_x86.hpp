#pragma once

// Group classification for x86 skippers: SSE2 (16 units a packed vector),
// AVX2 (32; also with BMI2, for walks that gather bits) and AVX-512 (64).
// Each compiles for its own instruction set through a function attribute,
// so that one build runs on any x86 processor and picks the widest set it
// has at run time (see instruction_sets.hpp).
//
// A group is packed to one byte per unit with signed saturation: units below
// 0x80 keep their value, every other unit becomes 0x7F or a byte from 0x80
// up (with AVX-512, 0x80 itself). Stop rules for ASCII units therefore compare exactly; a rule for any
// other unit stops at every non-ASCII unit. NUL and LF stay exact.

#include "text/instruction_sets.hpp"

#if CORVALE_X86_SKIPPERS

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "text/nibble_classes.hpp"
#include "text/stop_set.hpp"
#include "text/unit.hpp"
#include "text/unit_skip.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define CORVALE_TARGET_SSE2 __attribute__((target("sse2")))
#define CORVALE_TARGET_AVX2 __attribute__((target("avx2,bmi,popcnt,pclmul")))
#define CORVALE_TARGET_AVX2_BMI2 __attribute__((target("avx2,bmi,bmi2,popcnt,pclmul")))
#define CORVALE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx2,bmi,bmi2,popcnt,pclmul")))
// Whole aligned blocks are read, also the units of the last block after the
// NUL (and of the first block before the text); the masks drop them before
// any decision. Such a block never crosses a page, so the reads are safe, but
// AddressSanitizer would flag them, and ThreadSanitizer too when the units past
// the NUL belong to a block freed earlier.
#define CORVALE_READS_WHOLE_BLOCKS __attribute__((no_sanitize("address", "thread")))
// For a walk compiled for one instruction set: its skipper's classification
// is inlined into it, so that nothing is called per group.
#define CORVALE_WHOLE_WALK __attribute__((flatten))
#else
#define CORVALE_TARGET_SSE2
#define CORVALE_TARGET_AVX2
#define CORVALE_TARGET_AVX2_BMI2
#define CORVALE_TARGET_AVX512
#if defined(_MSC_VER) && _MSC_VER >= 1929  // AddressSanitizer came with Visual Studio 2019 16.9
#define CORVALE_READS_WHOLE_BLOCKS __declspec(no_sanitize_address)
#else
#define CORVALE_READS_WHOLE_BLOCKS
#endif
#define CORVALE_WHOLE_WALK
#endif

namespace corvale {

namespace x86_detail {

constexpr bool any_rule(const stop_set& set, bool (*pred)(const stop_rule&))
{
    for (std::size_t i = 0; i < set.rule_count; ++i)
        if (pred(set.rules[i])) return true;
    return false;
}

constexpr bool folds_first(const stop_rule& r) { return is_small_ascii_letter(r.first); }
constexpr bool bounded(const stop_rule& r) { return r.needs_left_boundary; }
constexpr bool filtered(const stop_rule& r) { return !r.any_next; }
constexpr bool folds_second(const stop_rule& r)
{
    if (r.any_next) return false;
    for (std::size_t i = 0; i < r.second_count; ++i)
        if (is_small_ascii_letter(r.seconds[i])) return true;
    return false;
}

// A rule's unit as the packed byte it is compared with; 0x7F stands for
// "any unit from 0x7F up".
constexpr char packed(unit u) { return static_cast<char>(u < 0x7F ? u : 0x7F); }

// Each stop set's nibble tables, for the instruction sets with a byte shuffle.
template <const auto& Sets, std::size_t S>
inline constexpr nibble_tables tables = make_nibble_tables(Sets[S]);

}  // namespace x86_detail

// The vector operations of each instruction set. A packed vector holds one
// byte per unit of two loaded blocks.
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
#endif

namespace sse2 {
using vector = sse2_vector;
#define CORVALE_GROUP_TARGET CORVALE_TARGET_SSE2
#include "text/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace sse2

namespace avx2 {
using vector = avx2_vector;
#define CORVALE_GROUP_TARGET CORVALE_TARGET_AVX2
#include "text/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace avx2

#if CORVALE_X86_64_SKIPPERS
namespace avx2_bmi2 {
using vector = avx2_bmi2_vector;
#define CORVALE_GROUP_TARGET CORVALE_TARGET_AVX2_BMI2
#include "text/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace avx2_bmi2

namespace avx512 {
using vector = avx512_vector;
#define CORVALE_GROUP_TARGET CORVALE_TARGET_AVX512
#include "text/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace avx512
#endif

}  // namespace corvale

#endif  // CORVALE_X86_SKIPPERS

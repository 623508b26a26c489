// SPDX-License-Identifier: MIT
#pragma once

// WebAssembly SIMD (-msimd128): a packed vector holds 16 units, four to a
// group of 64, as with SSE2, and the classification looks the stop sets up
// in nibble tables with the byte shuffle (i8x16.swizzle) that SSE2 lacks.
// A module holds these instructions only when built with them, and an engine
// without them refuses the whole module: the JavaScript package loads the
// module built without them there (bindings/js).

#include <string_view>

#include "frame/result_list.hpp"
#include "simd/portable.hpp"

// WebAssembly's 128-bit vectors, in a module built with them.
#if defined(__wasm_simd128__)
#define CORVALE_WASM_SIMD_SKIPPERS 1
#else
#define CORVALE_WASM_SIMD_SKIPPERS 0
#endif

#if CORVALE_WASM_SIMD_SKIPPERS

#include <wasm_simd128.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "replace/candidate_checks.hpp"
#include "simd/bits.hpp"
#include "simd/group_classification.hpp"
#include "text/unit.hpp"

// Whole aligned blocks are read, also the units of the last block after the
// NUL (and of the first block before the text); the masks drop them before
// any decision. A module's memory is a whole number of 64 KiB pages, so an
// aligned block never lies partly outside it.
#define CORVALE_READS_WHOLE_BLOCKS
// The walk's classification is inlined into it, so that nothing is called
// per group.
#define CORVALE_WHOLE_WALK __attribute__((flatten))

namespace corvale {

struct wasm_simd128_vector {
    using type = v128_t;
    static constexpr std::size_t lanes = 16;
    static constexpr bool has_byte_shuffle = true;
    static constexpr bool has_wide_lookup = false;
    static constexpr bool compares_into_masks = false;
    static constexpr bool gathers_bits = false;

    static void leave() {}

    static type zero() { return wasm_i8x16_const_splat(0); }
    static type ones() { return wasm_i8x16_const_splat(-1); }
    static type splat(char b) { return wasm_i8x16_splat(static_cast<std::int8_t>(b)); }
    // A 16-entry table, for look_up.
    static type table(const std::array<std::uint8_t, 16>& entries) { return wasm_v128_load(entries.data()); }
    // Each lane's entry of `table` at the lane's index (0 to 15; 0 from 16 up,
    // which the nibbles never reach).
    static type look_up(type table, type indexes) { return wasm_i8x16_swizzle(table, indexes); }
    static type low_nibbles(type a) { return wasm_v128_and(a, splat(0x0F)); }
    static type high_nibbles(type a) { return wasm_u8x16_shr(a, 4); }
    static type eq(type a, type b) { return wasm_i8x16_eq(a, b); }
    static type bit_or(type a, type b) { return wasm_v128_or(a, b); }
    static type bit_and(type a, type b) { return wasm_v128_and(a, b); }
    // ~a & b, as the x86 sets have it (WebAssembly's andnot is a & ~b).
    static type and_not(type a, type b) { return wasm_v128_andnot(b, a); }
    static type fold(type a) { return wasm_v128_or(a, splat(0x20)); }
    static std::uint32_t mask(type a) { return wasm_i8x16_bitmask(a); }
    static std::uint32_t equal_lanes(type a, type b) { return mask(eq(a, b)); }
    // A group's mask, vector by vector, as SSE2 builds it (see sse2_vector).
    using group_mask_parts = std::uint64_t;
    static group_mask_parts with_lanes(group_mask_parts parts, std::size_t k, type lanes)
    {
        parts |= std::uint64_t{mask(lanes)} << (k * 16);
        return parts;
    }
    static std::uint64_t group_mask_of(group_mask_parts parts) { return parts; }
    static bool any(type a) { return wasm_v128_any_true(a); }
    static unsigned count(std::uint64_t bits) { return static_cast<unsigned>(std::popcount(bits)); }
    // No carry-less multiplication: the shifts of bits.hpp.
    static std::uint64_t prefix_xor(std::uint64_t bits) { return corvale::prefix_xor(bits); }
    // 0x7F and every byte from 0x80 up (negative as signed bytes).
    static type non_ascii(type a) { return wasm_v128_or(eq(a, splat(0x7F)), wasm_i8x16_lt(a, zero())); }
    static type in_range(type a, char low, char high)
    {
        return wasm_u8x16_le(wasm_i8x16_sub(a, splat(low)), splat(static_cast<char>(high - low)));
    }
    static type ascii_word(type bytes, type folded)
    {
        return bit_or(bit_or(in_range(bytes, '0', '9'), in_range(folded, 'a', 'z')), eq(bytes, splat('_')));
    }
    // Lane i holds a's lane i + N; the last N lanes hold following's first N.
    template <int N>
    static type lanes_on(type a, type following)
    {
        return wasm_i8x16_shuffle(a, following, N, N + 1, N + 2, N + 3, N + 4, N + 5, N + 6, N + 7, N + 8, N + 9,
                                  N + 10, N + 11, N + 12, N + 13, N + 14, N + 15);
    }
    static type next_lanes(type a, type following) { return lanes_on<1>(a, following); }
    // Lane i holds a's lane i - 1; the first lane holds preceding's last.
    static type previous_lanes(type a, type preceding) { return lanes_on<15>(preceding, a); }
    static type last_lane() { return wasm_i8x16_const(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1); }
    static type last_two_lanes() { return wasm_i8x16_const(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1); }
    static type load_block(const unit* block) { return wasm_v128_load(block); }
    // A NUL in the block's 16-bit lanes from `from` on.
    static bool holds_nul(type block, std::size_t from)
    {
        return (wasm_i16x8_bitmask(wasm_i16x8_eq(block, zero())) >> from) != 0;
    }
    // Signed saturation, as the x86 sets pack (see group_classification.hpp).
    static type pack(type low, type high) { return wasm_i8x16_narrow_i16x8(low, high); }
    // Whole units, for searching the text itself.
    static type splat_unit(unit u) { return wasm_i16x8_splat(static_cast<std::int16_t>(u)); }
    static type eq_units(type a, type b) { return wasm_i16x8_eq(a, b); }
    static type load_units(const unit* at) { return wasm_v128_load(at); }
    static void store_units(unit* to, type a) { wasm_v128_store(to, a); }
    static void store(std::uint8_t* to, type a) { wasm_v128_store(to, a); }
    static type load_packed(const std::uint8_t* from) { return wasm_v128_load(from); }
};

namespace wasm_simd128 {
using vector = wasm_simd128_vector;
#define CORVALE_GROUP_TARGET
#include "simd/group_classification.inl"
#undef CORVALE_GROUP_TARGET
}  // namespace wasm_simd128

namespace replacement::wasm_simd128 {
using vector = wasm_simd128_vector;
#define CORVALE_SEARCH_TARGET
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace replacement::wasm_simd128

}  // namespace corvale

#endif  // CORVALE_WASM_SIMD_SKIPPERS

namespace corvale {

// A registry entry (see instruction_set_registry.hpp).
struct wasm_simd128_set {
    static constexpr std::string_view name = "WebAssembly SIMD";
    static constexpr std::string_view identifier = "simd128";
    using narrower = portable_set;
    static constexpr bool built = CORVALE_WASM_SIMD_SKIPPERS != 0;
#if CORVALE_WASM_SIMD_SKIPPERS
    static bool supported() noexcept { return true; }

    template <class Walk, const auto& Stops>
    CORVALE_WHOLE_WALK static bool walk(const unit* text, result_list& results) noexcept
    {
        return Walk::template run<group_skipper<wasm_simd128::groups, Stops>>(text, results);
    }

    using search = replacement::wasm_simd128::search;
#endif
};

}  // namespace corvale

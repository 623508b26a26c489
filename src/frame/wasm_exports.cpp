// SPDX-License-Identifier: MIT
// What the WebAssembly module exports beside the five functions: a JavaScript
// host can hand a text over only by writing it into the module's memory, so
// it asks here for a block of units, fills it and gives it back after the
// call. These belong to the module's boundary alone; the shared library of
// the native builds neither has nor exports them.
//
// A JavaScript string reaches memory fastest as UTF-8 (the engine's
// TextEncoder writes it at memory speed) turned into units here. UTF-8
// cannot carry a lone surrogate: TextEncoder writes U+FFFD for one. So the
// widening stops at the first U+FFFD, and at the first NUL (where the library
// would stop reading), and the host writes a string that holds either unit
// by unit instead, telling a NUL from the rest itself.

#include "corvale_parsers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "frame/memory.hpp"
#include "text/unit.hpp"

namespace {

constexpr std::uint32_t replacement_character = 0xFFFD;

// Whether any of the eight bytes is 0.
constexpr bool holds_zero_byte(std::uint64_t eight)
{
    return ((eight - 0x0101010101010101U) & ~eight & 0x8080808080808080U) != 0;
}

// The units of the leading bytes from 0x01 to 0x7F, which most source text
// is all of: sixteen at a time with vector instructions where the module has
// them, eight otherwise. Returns how many bytes it widened.
std::size_t widen_ascii(const std::uint8_t* bytes, std::size_t count, corvale::unit* units) noexcept
{
    std::size_t i = 0;
#if defined(__wasm_simd128__)
    for (; i + 16 <= count; i += 16) {
        const v128_t sixteen = wasm_v128_load(bytes + i);
        // Below 1 as signed bytes: 0, and every byte from 0x80 up.
        if (wasm_i8x16_bitmask(wasm_i8x16_lt(sixteen, wasm_i8x16_splat(1))) != 0) break;
        wasm_v128_store(units + i, wasm_u16x8_extend_low_u8x16(sixteen));
        wasm_v128_store(units + i + 8, wasm_u16x8_extend_high_u8x16(sixteen));
    }
#endif
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + i, sizeof eight);
        if ((eight & 0x8080808080808080U) != 0 || holds_zero_byte(eight)) break;
        for (std::size_t k = 0; k < 8; ++k) units[i + k] = bytes[i + k];
    }
    return i;
}

// The code point of the sequence at `at` and its length, or U+FFFD and 1
// where the bytes there are no well-formed sequence.
struct decoded {
    std::uint32_t code_point;
    std::size_t length;
};

decoded decode_at(const std::uint8_t* bytes, std::size_t count, std::size_t at) noexcept
{
    const auto continuation = [&](std::size_t k) { return at + k < count && (bytes[at + k] & 0xC0) == 0x80; };
    const auto low_bits = [&](std::size_t k) { return static_cast<std::uint32_t>(bytes[at + k] & 0x3FU); };
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80) return {lead, 1};
    if (lead >= 0xC2 && lead < 0xE0 && continuation(1)) return {(lead & 0x1FU) << 6 | low_bits(1), 2};
    if (lead >= 0xE0 && lead < 0xF0 && continuation(1) && continuation(2)) {
        const std::uint32_t code_point = (lead & 0x0FU) << 12 | low_bits(1) << 6 | low_bits(2);
        // Overlong forms and encoded surrogates are not well-formed.
        if (code_point >= 0x800 && (code_point < 0xD800 || code_point >= 0xE000)) return {code_point, 3};
    } else if (lead >= 0xF0 && lead < 0xF5 && continuation(1) && continuation(2) && continuation(3)) {
        const std::uint32_t code_point = (lead & 0x07U) << 18 | low_bits(1) << 12 | low_bits(2) << 6 | low_bits(3);
        if (code_point >= 0x10000 && code_point <= 0x10FFFF) return {code_point, 4};
    }
    return {replacement_character, 1};
}

}  // namespace

extern "C" {

// A block for a text of `units` units and its NUL, from the library's own
// allocator; null when memory cannot grow that far.
__attribute__((export_name("allocate_text"))) corvale_unit* allocate_text(std::uint32_t units)
{
    const std::size_t bytes = (static_cast<std::size_t>(units) + 1) * sizeof(corvale_unit);
    if (bytes / sizeof(corvale_unit) <= units) return nullptr;  // wrapped on 32 bits
    return static_cast<corvale_unit*>(corvale::allocate(bytes));
}

// Gives back a block from allocate_text. Null is ignored.
__attribute__((export_name("release_text"))) void release_text(corvale_unit* text)
{
    if (text != nullptr) corvale::release(text);
}

// The C++ library for WebAssembly is built without exceptions. The library
// throws none (what refers to these is a bounds check of a string view that
// its arguments always pass; in the replay module, a container out of
// memory): should one be thrown, the module traps.
void* __cxa_allocate_exception(std::size_t) { __builtin_trap(); }
void __cxa_throw(void*, void*, void (*)(void*)) { __builtin_trap(); }

// Writes the UTF-16 units of the UTF-8 `bytes` (`count` of them) to `units`,
// at most `capacity` of them (`units` has room for one more), then a NUL,
// and returns how many it wrote before the NUL. It stops before a NUL, a
// U+FFFD or bytes that are no well-formed UTF-8 (which TextEncoder never
// writes), and before a pair of units that would not fit: a host that gets
// fewer units than its string holds writes that string unit by unit.
__attribute__((export_name("units_from_utf8"))) std::uint32_t units_from_utf8(corvale_unit* units_out,
                                                                              std::uint32_t capacity,
                                                                              const std::uint8_t* bytes,
                                                                              std::uint32_t count)
{
    auto* units = reinterpret_cast<corvale::unit*>(units_out);
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < count && out < capacity) {
        const std::size_t ascii =
            widen_ascii(bytes + in, std::min<std::size_t>(count - in, capacity - out), units + out);
        in += ascii;
        out += ascii;
        if (in == count || out == capacity) break;

        const decoded next = decode_at(bytes, count, in);
        if (next.code_point == 0 || next.code_point == replacement_character) break;
        if (next.code_point >= 0x10000) {
            if (capacity - out < 2) break;
            units[out++] = static_cast<corvale::unit>(0xD800 + ((next.code_point - 0x10000) >> 10));
            units[out++] = static_cast<corvale::unit>(0xDC00 + ((next.code_point - 0x10000) & 0x3FF));
        } else {
            units[out++] = static_cast<corvale::unit>(next.code_point);
        }
        in += next.length;
    }
    units[out] = corvale::nul;
    return static_cast<std::uint32_t>(out);
}

}  // extern "C"

// What the WebAssembly module exports beside the five functions: a JavaScript
// host can hand a text over only by writing it into the module's memory, so
// it asks here for a block of units, fills it and gives it back after the
// call. These belong to the module's boundary alone; the shared library of
// the native builds neither has nor exports them.
//
// A JavaScript string that is well-formed UTF-16 reaches memory fastest as
// UTF-8 (the engine's TextEncoder writes it at memory speed) and is turned
// into units here; one with a lone surrogate, which UTF-8 cannot carry, is
// written unit by unit by the host instead.

#include "corvale_parsers.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "frame/memory.hpp"
#include "text/unit.hpp"

namespace {

// The units of the leading ASCII bytes, which most source text is all of:
// sixteen at a time with vector instructions where the module has them,
// eight otherwise. Returns how many bytes it widened.
std::size_t widen_ascii(const std::uint8_t* bytes, std::size_t count, corvale::unit* units) noexcept
{
    std::size_t i = 0;
#if defined(__wasm_simd128__)
    for (; i + 16 <= count; i += 16) {
        const v128_t sixteen = wasm_v128_load(bytes + i);
        if (wasm_i8x16_bitmask(sixteen) != 0) break;
        wasm_v128_store(units + i, wasm_u16x8_extend_low_u8x16(sixteen));
        wasm_v128_store(units + i + 8, wasm_u16x8_extend_high_u8x16(sixteen));
    }
#endif
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + i, sizeof eight);
        if ((eight & 0x8080808080808080U) != 0) break;
        for (std::size_t k = 0; k < 8; ++k) units[i + k] = bytes[i + k];
    }
    return i;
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

// Writes the UTF-16 units of the UTF-8 `bytes` (`count` of them) to `units`,
// at most `capacity` of them, then a NUL, and returns how many were written
// before it. Meant for what TextEncoder writes, which is well-formed; any
// other byte becomes U+FFFD, so nothing is ever read or written out of
// bounds. A sequence is decoded only when it fits before `capacity`.
__attribute__((export_name("units_from_utf8"))) std::uint32_t units_from_utf8(corvale_unit* units_out,
                                                                              std::uint32_t capacity,
                                                                              const std::uint8_t* bytes,
                                                                              std::uint32_t count)
{
    auto* units = reinterpret_cast<corvale::unit*>(units_out);
    constexpr corvale::unit replacement = 0xFFFD;
    std::size_t in = 0;
    std::size_t out = 0;
    const auto continuation = [&](std::size_t at) { return at < count && (bytes[at] & 0xC0) == 0x80; };
    while (in < count && out < capacity) {
        const std::size_t ascii = widen_ascii(bytes + in, std::min<std::size_t>(count - in, capacity - out),
                                              units + out);
        in += ascii;
        out += ascii;
        if (in == count || out == capacity) break;

        const std::uint8_t lead = bytes[in];
        std::uint32_t code_point = replacement;
        std::size_t length = 1;
        if (lead < 0x80) {
            code_point = lead;
        } else if (lead >= 0xC2 && lead < 0xE0 && continuation(in + 1)) {
            code_point = (lead & 0x1FU) << 6 | (bytes[in + 1] & 0x3FU);
            length = 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && continuation(in + 1) && continuation(in + 2)) {
            code_point = (lead & 0x0FU) << 12 | (bytes[in + 1] & 0x3FU) << 6 | (bytes[in + 2] & 0x3FU);
            length = 3;
            // Overlong forms and encoded surrogates are not well-formed.
            if (code_point < 0x800 || (code_point >= 0xD800 && code_point < 0xE000)) code_point = replacement;
        } else if (lead >= 0xF0 && lead < 0xF5 && continuation(in + 1) && continuation(in + 2) &&
                   continuation(in + 3)) {
            code_point = (lead & 0x07U) << 18 | (bytes[in + 1] & 0x3FU) << 12 | (bytes[in + 2] & 0x3FU) << 6 |
                         (bytes[in + 3] & 0x3FU);
            length = 4;
            if (code_point < 0x10000 || code_point > 0x10FFFF) code_point = replacement;
        }
        if (code_point >= 0x10000) {
            if (capacity - out < 2) break;
            units[out++] = static_cast<corvale::unit>(0xD800 + ((code_point - 0x10000) >> 10));
            units[out++] = static_cast<corvale::unit>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        } else {
            units[out++] = static_cast<corvale::unit>(code_point);
        }
        in += length;
    }
    units[out] = corvale::nul;
    return static_cast<std::uint32_t>(out);
}

}  // extern "C"

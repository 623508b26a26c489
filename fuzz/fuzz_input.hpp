// SPDX-License-Identifier: MIT
#pragma once

// How every fuzz target reads libFuzzer's bytes: as 16-bit units, low byte
// first (an odd last byte is dropped), cut at each NUL unit into the
// NUL-terminated texts the library takes. Any unit can turn up this way:
// lone and paired surrogates, 0xFFFF, runs of CR and LF.

#include <corvale_parsers.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvale_fuzz {

inline std::vector<std::u16string> texts_from(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::u16string> texts(1);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            texts.emplace_back();
        else
            texts.back() += unit;
    }
    return texts;
}

inline const corvale_unit* units(const std::u16string& text)
{
    return reinterpret_cast<const corvale_unit*>(text.c_str());
}

// A broken promise of the library: report it and stop, so that libFuzzer
// keeps the input that led here.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "corvale fuzz check failed: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what)
{
    if (!holds) fail(what);
}

}  // namespace corvale_fuzz

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `piece` `times` times, in a string allocated once at its final size (a
// growing string would hold two copies at once and blur a measurement).
inline std::u16string repeated(std::u16string_view piece, std::size_t times)
{
    std::u16string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text.append(piece);
    return text;
}

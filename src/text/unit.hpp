// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace corvale {

// One UTF-16 code unit, classified by itself: surrogate pairs are never decoded.
using unit = char16_t;

inline constexpr unit nul = 0x00;
inline constexpr unit lf = 0x0A;
inline constexpr unit cr = 0x0D;

}  // namespace corvale

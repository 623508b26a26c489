// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "text/unit.hpp"

namespace corvale {

// Only the ASCII capitals fold; accented capitals such as 0xC0 stay as they are.
constexpr unit fold(unit u) noexcept
{
    return (u >= u'A' && u <= u'Z') ? static_cast<unit>(u + 0x20) : u;
}

// The units a folded token unit stands for in the text: a small ASCII letter
// also stands for its capital.
constexpr bool is_small_ascii_letter(unit u) noexcept { return u >= u'a' && u <= u'z'; }

// A folded, NUL-terminated copy of text, from the library's allocator; null
// when memory cannot be obtained. The caller releases it.
unit* fold_copy(const unit* text) noexcept;

}  // namespace corvale

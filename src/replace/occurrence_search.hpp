// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace corvale::replacement {

inline constexpr std::size_t no_occurrence = std::u16string_view::npos;

// The leftmost exact, case-sensitive occurrence of `find` in `text` that starts
// at or after `from`, or no_occurrence. Only text from `from` on is read. An
// empty find never occurs: searching for it could never move past a position.
inline std::size_t next_occurrence(std::u16string_view text, std::size_t from,
                                   std::u16string_view find) noexcept
{
    if (find.empty()) return no_occurrence;
    return text.find(find, from);
}

}  // namespace corvale::replacement

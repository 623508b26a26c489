// SPDX-License-Identifier: MIT
#pragma once

#include <corvale_parsers.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The lines of a returned result list (element 0 is their count).
inline std::vector<int32_t> reported_lines(const int32_t* list)
{
    // A null list and a list whose count is 0 both come back as an empty vector, so a caller
    // cannot tell them apart here.
    if (list == nullptr) return {};
    // A list of {2, 1, 3} gives {1, 3}.
    return std::vector<int32_t>(list + 1, list + 1 + list[0]);
}

inline const corvale_unit* units(const std::u16string& text)
{
    return reinterpret_cast<const corvale_unit*>(text.c_str());
}

inline std::vector<int32_t> vb_lines(const std::u16string& text)
{
    return reported_lines(parse_vb(units(text)));
}

inline std::vector<int32_t> c_lines(const std::u16string& text)
{
    return reported_lines(parse_c(units(text)));
}

// SPDX-License-Identifier: MIT
#pragma once

// The body shared by the scanner targets: each text cut from the input is
// scanned right after the previous text's scan, and again after
// parser_clear; both lists must be well-formed and equal, since nothing of
// an earlier scan may show in a later one.

#include <corvale_parsers.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"

namespace corvale_fuzz {

using scan_function = const int32_t* (*)(const corvale_unit*);

// The reported lines of a list, after checking its shape against the text:
// a count no larger than the text (every report stands on a unit of its own),
// lines in text order, none beyond the last line.
inline std::vector<int32_t> checked_lines(const int32_t* list, const std::u16string& text,
                                          int32_t lowest_line)
{
    require(list != nullptr, "a scan returned null with memory to spare");
    const int32_t count = list[0];
    require(count >= 0, "negative count");
    require(static_cast<std::size_t>(count) <= text.size(), "more reports than units");

    const auto line_feeds = std::count(text.begin(), text.end(), u'\n');
    const std::vector<int32_t> lines(list + 1, list + 1 + count);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        require(lines[i] >= lowest_line, "line below the first");
        require(lines[i] <= line_feeds + 1, "line beyond the last");
        require(i == 0 || lines[i - 1] <= lines[i], "lines out of text order");
    }
    return lines;
}

// lowest_line: the smallest line the scanner may report (the C-family
// scanner reports 0 for a body before any parenthesis).
inline int fuzz_scanner(scan_function scan, int32_t lowest_line, const std::uint8_t* data,
                        std::size_t size)
{
    for (const std::u16string& text : texts_from(data, size)) {
        const std::u16string original = text;
        const std::vector<int32_t> after_previous = checked_lines(scan(units(text)), text, lowest_line);
        parser_clear();
        const std::vector<int32_t> after_clear = checked_lines(scan(units(text)), text, lowest_line);
        require(after_previous == after_clear, "the answer depends on an earlier scan");
        require(text == original, "the scan changed its input");
    }
    parser_clear();
    return 0;
}

}  // namespace corvale_fuzz

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// Where the line after `count` more LFs begins in UTF-8 text: the offset just
// past the `count`-th LF from the start of `text` (0 for a count of 0), or
// npos when the text holds fewer. The printed lines are found this way, from
// one reported line to the next; the LFs are counted a vector at a time with
// the processor's population count where it has one (chosen at run time).
std::size_t after_line_ends(std::string_view text, std::size_t count);

// The same, one byte at a time: the answer the vector paths must give.
std::size_t after_line_ends_scalar(std::string_view text, std::size_t count);

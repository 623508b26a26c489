// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// What any function reading a text once cannot beat, measured on the same
// buffers: counting its LF units with SSE2 (reading every unit, deciding
// nothing), and copying it with memcpy (reading and writing every unit).

// The number of LF (0x000A) units among the first `units` units of `text`.
std::size_t count_lfs_sse2(const char16_t* text, std::size_t units);

void copy_units(char16_t* to, const char16_t* from, std::size_t units);

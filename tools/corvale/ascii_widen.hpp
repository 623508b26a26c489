// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// The leading ASCII bytes (below 0x80) of `bytes`, up to `count`, copied to
// `units` as UTF-16 units; returns how many were copied. UTF-8 source text is
// mostly ASCII, so its decoding runs through here and decodes the rest one
// sequence at a time.
std::size_t widen_ascii(const char* bytes, std::size_t count, char16_t* units);

// The same, one byte at a time: the answer the vector paths must give.
std::size_t widen_ascii_scalar(const char* bytes, std::size_t count, char16_t* units);

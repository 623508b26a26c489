// SPDX-License-Identifier: MIT
// Classification of units from 0x0100 up on platforms without a character-type
// service of their own: a bitmap generated from the Unicode Character Database.

#include <cstdint>

#include "text/word_chars.hpp"

namespace corvale {

namespace {

constexpr std::uint64_t unicode_alnum_bits[0x10000 / 64] = {
#include "text/unicode_alnum_table.inc"
};

}  // namespace

const std::uint64_t* unicode_alnum_bitmap() noexcept { return unicode_alnum_bits; }

}  // namespace corvale

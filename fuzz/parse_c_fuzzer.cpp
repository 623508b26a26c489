// SPDX-License-Identifier: MIT
// parse_c and parser_clear on arbitrary 16-bit text.

#include <cstddef>
#include <cstdint>

#include "scan_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A body before any parenthesis is reported as line 0.
    return corvale_fuzz::fuzz_scanner(parse_c, 0, data, size);
}

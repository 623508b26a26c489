// SPDX-License-Identifier: MIT
// parse_vb and parser_clear on arbitrary 16-bit text.

#include <cstddef>
#include <cstdint>

#include "scan_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return corvale_fuzz::fuzz_scanner(parse_vb, 1, data, size);
}

// SPDX-License-Identifier: MIT
// The fast Visual Basic walk against the reference walk on arbitrary 16-bit text.

#include <cstddef>
#include <cstdint>

#include "differential.hpp"
#include "scanners/visual_basic.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return corvale_fuzz::differential_scanner(corvale::visual_basic::reference::walk,
                                              corvale::visual_basic::walk_with, data, size);
}

// SPDX-License-Identifier: MIT
// The fast C-family walk against the reference walk on arbitrary 16-bit text.

#include <cstddef>
#include <cstdint>

#include "differential.hpp"
#include "scanners/c_family.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return corvale_fuzz::differential_scanner(corvale::c_family::reference::walk, corvale::c_family::walk_with,
                                              data, size);
}

// SPDX-License-Identifier: MIT
// The exported entry points of the scanners and the one process-wide result
// list they share. The list is constant-initialised, so loading the library
// runs no code for it; its destructor releases the storage at unload.

#include "corvale_parsers.h"

#include <cstdint>

#include "frame/result_list.hpp"
#include "frame/scan_frame.hpp"
#include "scanners/c_family.hpp"
#include "scanners/visual_basic.hpp"
#include "text/unit.hpp"

static_assert(sizeof(corvale_unit) == sizeof(corvale::unit), "the boundary passes UTF-16 units");

namespace {

constinit corvale::result_list results;

const corvale::unit* units(const corvale_unit* text) noexcept
{
    return reinterpret_cast<const corvale::unit*>(text);
}

}  // namespace

extern "C" {

CORVALE_API const int32_t* CORVALE_CALL parse_vb(const corvale_unit* text)
{
    return corvale::run_scan(results, units(text), corvale::visual_basic::walk);
}

CORVALE_API const int32_t* CORVALE_CALL parse_c(const corvale_unit* text)
{
    return corvale::run_scan(results, units(text), corvale::c_family::walk);
}

CORVALE_API void CORVALE_CALL parser_clear(void) { results.clear(); }

}  // extern "C"

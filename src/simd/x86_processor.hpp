// SPDX-License-Identifier: MIT
#pragma once

// What an x86 processor (and its operating system) offers the x86 sets,
// found once per process. The sets' entries (sse2.hpp, avx2.hpp, avx512.hpp)
// read it in their processor checks.

#include <string_view>

// Any x86 build carries the SSE2 and AVX2 walks beside the portable one.
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define CORVALE_X86_SKIPPERS 1
#else
#define CORVALE_X86_SKIPPERS 0
#endif

// The sets that need 64-bit registers for their bit operations.
#if defined(__x86_64__) || defined(_M_X64)
#define CORVALE_X86_64_SKIPPERS 1
#else
#define CORVALE_X86_64_SKIPPERS 0
#endif

namespace corvale {

struct x86_features {
    bool sse2 = false;
    bool avx2 = false;       // with BMI1, POPCNT and PCLMULQDQ, and the OS saving the wide registers
    bool avx2_bmi2 = false;  // the above with a fast BMI2 PEXT (64-bit builds)
    bool avx512 = false;     // F, BW and VBMI with the above, and the OS saving their registers (64-bit builds)
};

// All false on any other processor.
const x86_features& x86_processor() noexcept;

// Whether BMI2's PEXT takes a few cycles on a processor of `vendor` (the
// twelve characters of CPUID leaf 0) and `family` (see processor_family):
// so on every Intel processor that has it and on AMD's from Zen 3 (family
// 19h) on. AMD's earlier ones, and Hygon's, run it in microcode, tens of
// cycles and more, which the bracket counting it serves would spend many
// times over; of other vendors nothing is known.
bool fast_bit_gathering(std::string_view vendor, unsigned family) noexcept;

// The family in the processor signature of CPUID leaf 1 (EAX), the
// extended family added where the base family is 0xF.
unsigned processor_family(unsigned signature) noexcept;

}  // namespace corvale

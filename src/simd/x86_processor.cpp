// SPDX-License-Identifier: MIT
#include "simd/x86_processor.hpp"

#if CORVALE_X86_SKIPPERS && defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#elif CORVALE_X86_SKIPPERS && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

#include <cstring>
#include <string_view>

namespace corvale {

namespace {

#if CORVALE_X86_64_SKIPPERS
// The processor's answer to CPUID leaf `leaf`: EAX, EBX, ECX, EDX.
void cpuid(unsigned leaf, unsigned (&registers)[4]) noexcept
{
#if defined(_MSC_VER) && !defined(__clang__)
    int found[4] = {};
    // Subleaf 0 is passed explicitly because some leaves, such as 7, answer according to ECX as
    // well.
    __cpuidex(found, static_cast<int>(leaf), 0);
    for (int i = 0; i < 4; ++i) registers[i] = static_cast<unsigned>(found[i]);
#else
    __cpuid_count(leaf, 0, registers[0], registers[1], registers[2], registers[3]);
#endif
}

// Whether this processor's PEXT is fast, from its vendor and family.
bool this_processor_gathers_bits_fast() noexcept
{
    unsigned registers[4] = {};
    cpuid(0, registers);
    // Leaf 0 spells the vendor in the order EBX, EDX, ECX, hence indexes 1, 3, 2. The 12
    // characters have no terminating NUL, so the view below is given its length.
    char vendor[12];
    std::memcpy(vendor, &registers[1], 4);
    std::memcpy(vendor + 4, &registers[3], 4);
    std::memcpy(vendor + 8, &registers[2], 4);
    cpuid(1, registers);
    return fast_bit_gathering(std::string_view(vendor, sizeof vendor), processor_family(registers[0]));
}
#endif

x86_features detect() noexcept
{
    x86_features found;
#if CORVALE_X86_SKIPPERS && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    found.sse2 = __builtin_cpu_supports("sse2");
    // The compiler's check for AVX2 includes the operating system's support
    // for the wide registers.
    found.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                 __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
#if CORVALE_X86_64_SKIPPERS
    const bool bmi2 = __builtin_cpu_supports("bmi2");
    // PEXT must be fast here, not just present; the AVX-512 test below asks only that BMI2 exists.
    found.avx2_bmi2 = found.avx2 && bmi2 && this_processor_gathers_bits_fast();
    // Also the operating system's support for the mask and 512-bit registers.
    found.avx512 = found.avx2 && bmi2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
#endif
#elif CORVALE_X86_SKIPPERS && defined(_MSC_VER)
    int info[4] = {};
    __cpuid(info, 0);
    // Leaf 7 may be read only if the processor reports it, which `highest` decides below.
    const int highest = info[0];
    __cpuid(info, 1);
    found.sse2 = (info[3] & (1 << 26)) != 0;
    const bool popcnt_and_clmul = (info[2] & (1 << 23)) != 0 && (info[2] & (1 << 1)) != 0;
    const bool os_saves_registers = (info[2] & (1 << 27)) != 0;
    // XGETBV faults unless the operating system has enabled it (OSXSAVE, ECX bit 27), so 0 stands
    // for no saved state.
    const unsigned long long saved = os_saves_registers ? _xgetbv(0) : 0;
    // Bits 1 and 2 of the saved state are the XMM and YMM registers; both are needed for AVX.
    const bool os_saves_wide_registers = (info[2] & (1 << 28)) != 0 && (saved & 6) == 6;
    if (highest >= 7 && popcnt_and_clmul && os_saves_wide_registers) {
        // This overwrites leaf 1's answer, so whatever is needed from that must already be in
        // locals.
        __cpuidex(info, 7, 0);
        found.avx2 = (info[1] & (1 << 5)) != 0 && (info[1] & (1 << 3)) != 0;
#if CORVALE_X86_64_SKIPPERS
        const bool bmi2 = (info[1] & (1 << 8)) != 0;
        found.avx2_bmi2 = found.avx2 && bmi2 && this_processor_gathers_bits_fast();
        // The mask registers and both halves of the 512-bit ones saved too.
        found.avx512 = found.avx2 && bmi2 && (saved & 0xE6) == 0xE6 && (info[1] & (1 << 16)) != 0 &&
                       (info[1] & (1 << 30)) != 0 && (info[2] & (1 << 1)) != 0;
#endif
    }
#endif
    return found;
}

}  // namespace

const x86_features& x86_processor() noexcept
{
    // Detection runs once, on the first call; the language makes concurrent first calls wait for
    // it.
    static const x86_features found = detect();
    return found;
}

// The extended family counts only when the base is 0xF: 0x00A20F10 gives 0xF + 0x0A = 0x19, while
// 0x000906EA gives 6.
unsigned processor_family(unsigned signature) noexcept
{
    const unsigned base = signature >> 8 & 0xF;
    return base == 0xF ? base + (signature >> 20 & 0xFF) : base;
}

// AMD processors before family 0x19 that have PEXT run it in slow microcode. A vendor not listed
// here counts as slow.
bool fast_bit_gathering(std::string_view vendor, unsigned family) noexcept
{
    if (vendor == "GenuineIntel") return true;
    return vendor == "AuthenticAMD" && family >= 0x19;
}

}  // namespace corvale

/*
 * Finds out which x86 vector sets can run here and answers from that record afterwards. The first
 * query runs the detection, through the compiler's builtins or by reading CPUID directly;
 * supports() then picks the flag for a set, and widest_instruction_set() asks it from the widest
 * set down. Without x86 skippers every flag stays false, which leaves portable.
 */
#include "text/instruction_sets.hpp"

#if CORVALE_X86_SKIPPERS && defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace corvale {

namespace {

struct x86_features {
    bool sse2 = false;
    bool avx2 = false;
    bool avx512 = false;
};

x86_features detect() noexcept
{
    x86_features found;
#if CORVALE_X86_SKIPPERS && (defined(__GNUC__) || defined(__clang__))
    // Must come before the queries below if this runs ahead of the program's constructors.
    __builtin_cpu_init();
    found.sse2 = __builtin_cpu_supports("sse2");
    // The compiler's check for AVX2 includes the operating system's support
    // for the wide registers.
    found.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                 __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
#if CORVALE_AVX512_SKIPPERS
    // Also the operating system's support for the mask and 512-bit registers.
    found.avx512 = found.avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
#endif
#elif CORVALE_X86_SKIPPERS && defined(_MSC_VER)
    // Filled in the order EAX, EBX, ECX, EDX.
    int info[4] = {};
    __cpuid(info, 0);
    const int highest = info[0];
    __cpuid(info, 1);
    found.sse2 = (info[3] & (1 << 26)) != 0;
    const bool popcnt_and_clmul = (info[2] & (1 << 23)) != 0 && (info[2] & (1 << 1)) != 0;
    const bool os_saves_registers = (info[2] & (1 << 27)) != 0;
    // XGETBV faults unless the OSXSAVE bit is set, so 0 stands for no saved state.
    const unsigned long long saved = os_saves_registers ? _xgetbv(0) : 0;
    // Bits 1 and 2 are the XMM and YMM state; both are needed, so a value of 2 fails.
    const bool os_saves_wide_registers = (info[2] & (1 << 28)) != 0 && (saved & 6) == 6;
    // Leaf 7 means nothing on a processor whose highest leaf is lower.
    if (highest >= 7 && popcnt_and_clmul && os_saves_wide_registers) {
        __cpuidex(info, 7, 0);
        found.avx2 = (info[1] & (1 << 5)) != 0 && (info[1] & (1 << 3)) != 0;
#if CORVALE_AVX512_SKIPPERS
        // The mask registers and both halves of the 512-bit ones saved too.
        found.avx512 = found.avx2 && (saved & 0xE6) == 0xE6 && (info[1] & (1 << 16)) != 0 &&
                       (info[1] & (1 << 30)) != 0 && (info[2] & (1 << 1)) != 0 && (info[1] & (1 << 8)) != 0;
#endif
    }
#endif
    return found;
}

const x86_features& features() noexcept
{
    // Initialised on the first call only, even when several threads arrive together.
    static const x86_features found = detect();
    return found;
}

}  // namespace

bool supports(instruction_set set) noexcept
{
    switch (set) {
    case instruction_set::portable: return true;
    case instruction_set::sse2: return features().sse2;
    case instruction_set::avx2: return features().avx2;
    case instruction_set::avx512: return features().avx512;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

instruction_set widest_instruction_set() noexcept
{
    if (supports(instruction_set::avx512)) return instruction_set::avx512;
    if (supports(instruction_set::avx2)) return instruction_set::avx2;
    if (supports(instruction_set::sse2)) return instruction_set::sse2;
    return instruction_set::portable;
}

}  // namespace corvale

#pragma once

// The instruction sets a skipper may use, found once at run time: a build
// for x86 carries SSE2 and AVX2 skippers beside the portable one (and for
// 64-bit x86 an AVX-512 one) and runs the widest the processor has.

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define CORVALE_X86_SKIPPERS 1
#else
#define CORVALE_X86_SKIPPERS 0
#endif

#if defined(__x86_64__) || defined(_M_X64)
#define CORVALE_AVX512_SKIPPERS 1
#else
#define CORVALE_AVX512_SKIPPERS 0
#endif

namespace corvale {

enum class instruction_set {
    portable,  // one unit at a time
    sse2,
    avx2,    // with BMI1, POPCNT and PCLMULQDQ, which every AVX2 processor has
    avx512,  // F, BW and VBMI, with the above and BMI2: 64-bit builds only
};

// True when this build carries the set and the processor (and, for AVX2 and
// AVX-512, the operating system) supports it.
bool supports(instruction_set set) noexcept;

// The widest set supported.
instruction_set widest_instruction_set() noexcept;

}  // namespace corvale

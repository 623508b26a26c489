// SPDX-License-Identifier: MIT
#pragma once

// The instruction sets a skipper may use, found once at run time: a build
// for x86 carries SSE2 and AVX2 skippers beside the portable one (and for
// 64-bit x86 an AVX2 one with BMI2 and an AVX-512 one) and runs the widest
// the processor has. A WebAssembly module built with -msimd128 carries the
// WebAssembly SIMD skipper and always runs it: an engine without those
// instructions does not load the module at all.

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

// WebAssembly's 128-bit vectors, in a module built with them.
#if defined(__wasm_simd128__)
#define CORVALE_WASM_SIMD_SKIPPERS 1
#else
#define CORVALE_WASM_SIMD_SKIPPERS 0
#endif

#include <optional>
#include <string_view>

namespace corvale {

// Narrowest to widest: a wider set is a greater value. (No build carries
// both WebAssembly SIMD and an x86 set.)
enum class instruction_set {
    portable,  // one unit at a time
    simd128,   // WebAssembly SIMD
    sse2,
    avx2,       // with BMI1, POPCNT and PCLMULQDQ, which every AVX2 processor has
    avx2_bmi2,  // the above with BMI2, where its PEXT is fast: 64-bit builds only
    avx512,     // F, BW and VBMI, with the above: 64-bit builds only
};

// True when this build carries the set and the processor (and, for AVX2 and
// AVX-512, the operating system) supports it; for WebAssembly SIMD, when
// the module was built with it.
bool supports(instruction_set set) noexcept;

// The set `name` names: its name (see name_of) or its identifier here, in
// any case, with `_`, `+`, `-` and spaces ignored ("AVX2+BMI2", "avx2_bmi2",
// "avx512", "sse2"); nothing for any other name.
std::optional<instruction_set> instruction_set_named(std::string_view name) noexcept;

// What the environment variable CORVALE_INSTRUCTION_SET asks for: no set
// wider than `widest_allowed`. Unset or empty, it allows every set; a name
// that names no set allows only the portable walk, which is safe and slow
// enough to be noticed (the library cannot tell its host; the program says
// so in `corvale --version`).
struct environment_cap {
    const char* value;  // the variable, or null when unset or empty
    bool known;         // whether `value` names a set (true when unset)
    instruction_set widest_allowed;
};
environment_cap instruction_set_cap_from_environment() noexcept;

// The widest set supported, no wider than CORVALE_INSTRUCTION_SET allows.
// Found once, at the first call.
instruction_set widest_instruction_set() noexcept;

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

// The set's name, for people: "portable", "WebAssembly SIMD", "SSE2", "AVX2",
// "AVX2+BMI2" or "AVX-512".
const char* name_of(instruction_set set) noexcept;

}  // namespace corvale

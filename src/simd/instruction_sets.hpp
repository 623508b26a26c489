// SPDX-License-Identifier: MIT
#pragma once

// The instruction sets a walk may use, found once at run time: a build for
// x86 carries SSE2 and AVX2 walks beside the portable one (and for 64-bit x86
// an AVX2 one with BMI2 and an AVX-512 one) and runs the widest the processor
// has; a build for 64-bit ARM carries NEON's. A WebAssembly module built with
// -msimd128 carries the WebAssembly SIMD walks and always runs them: an
// engine without those instructions does not load the module at all.
//
// Every set is one entry of instruction_set_registry.hpp, which holds the
// enum's constants; here is what the rest of the library asks of them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace corvale {

// A set's identity (its constants: instruction_set_registry.hpp).
enum class instruction_set : std::uint8_t;

// True when this build carries the set and the processor (and, for AVX2 and
// AVX-512, the operating system) supports it; for WebAssembly SIMD, when
// the module was built with it.
bool supports(instruction_set set) noexcept;

// The sets this build carries, and those of them this processor supports,
// in the registry's order (the portable walk first).
std::span<const instruction_set> built_instruction_sets() noexcept;
std::span<const instruction_set> supported_instruction_sets() noexcept;

// The set `name` names: its name (see name_of) or its identifier in the
// registry, in any case, with `_`, `+`, `-` and spaces ignored ("AVX2+BMI2",
// "avx2_bmi2", "avx512", "sse2"); nothing for any other name.
std::optional<instruction_set> instruction_set_named(std::string_view name) noexcept;

// What the environment variable CORVALE_INSTRUCTION_SET asks for: no set
// but `widest_allowed` and those it extends (AVX2 allows SSE2 and the
// portable walk). Unset or empty, it allows every set (`widest_allowed` is
// null); a name that names no set allows only the portable walk, which is
// safe and slow enough to be noticed (the library cannot tell its host; the
// program says so in `corvale --version`).
struct environment_cap {
    const char* value;  // the variable, or null when unset or empty
    bool known;         // whether `value` names a set (true when unset)
    std::optional<instruction_set> widest_allowed;
};
environment_cap instruction_set_cap_from_environment() noexcept;

// The widest set supported that CORVALE_INSTRUCTION_SET allows. Found once,
// at the first call.
instruction_set widest_instruction_set() noexcept;

// The set's name, for people: "portable", "SSE2", "AVX2", "AVX2+BMI2",
// "AVX-512", "WebAssembly SIMD" or "NEON".
const char* name_of(instruction_set set) noexcept;

}  // namespace corvale

// SPDX-License-Identifier: MIT
#include "simd/instruction_sets.hpp"

#if CORVALE_X86_SKIPPERS && defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#elif CORVALE_X86_SKIPPERS && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

namespace corvale {

namespace {

struct x86_features {
    bool sse2 = false;
    bool avx2 = false;
    bool avx2_bmi2 = false;
    bool avx512 = false;
};

#if CORVALE_X86_64_SKIPPERS
// The processor's answer to CPUID leaf `leaf`: EAX, EBX, ECX, EDX.
void cpuid(unsigned leaf, unsigned (&registers)[4]) noexcept
{
#if defined(_MSC_VER) && !defined(__clang__)
    int found[4] = {};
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
    found.avx2_bmi2 = found.avx2 && bmi2 && this_processor_gathers_bits_fast();
    // Also the operating system's support for the mask and 512-bit registers.
    found.avx512 = found.avx2 && bmi2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
#endif
#elif CORVALE_X86_SKIPPERS && defined(_MSC_VER)
    int info[4] = {};
    __cpuid(info, 0);
    const int highest = info[0];
    __cpuid(info, 1);
    found.sse2 = (info[3] & (1 << 26)) != 0;
    const bool popcnt_and_clmul = (info[2] & (1 << 23)) != 0 && (info[2] & (1 << 1)) != 0;
    const bool os_saves_registers = (info[2] & (1 << 27)) != 0;
    const unsigned long long saved = os_saves_registers ? _xgetbv(0) : 0;
    const bool os_saves_wide_registers = (info[2] & (1 << 28)) != 0 && (saved & 6) == 6;
    if (highest >= 7 && popcnt_and_clmul && os_saves_wide_registers) {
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

const x86_features& features() noexcept
{
    static const x86_features found = detect();
    return found;
}

constexpr instruction_set all_sets[] = {instruction_set::portable, instruction_set::simd128, instruction_set::sse2,
                                        instruction_set::avx2, instruction_set::avx2_bmi2, instruction_set::avx512};

// Each set's names besides name_of's: its identifier in instruction_set.
struct set_spelling {
    instruction_set set;
    std::string_view identifier;
};
constexpr set_spelling identifiers[] = {
    {instruction_set::portable, "portable"},   {instruction_set::simd128, "simd128"},
    {instruction_set::sse2, "sse2"},           {instruction_set::avx2, "avx2"},
    {instruction_set::avx2_bmi2, "avx2_bmi2"}, {instruction_set::avx512, "avx512"},
};

bool ignored_in_names(char c) noexcept { return c == '_' || c == '+' || c == '-' || c == ' '; }
char small(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether two names are the same once case and the units ignored_in_names
// are set aside: "AVX2+BMI2", "avx2_bmi2" and "avx2bmi2" are one name.
bool same_name(std::string_view a, std::string_view b) noexcept
{
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        while (i < a.size() && ignored_in_names(a[i])) ++i;
        while (j < b.size() && ignored_in_names(b[j])) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (small(a[i++]) != small(b[j++])) return false;
    }
}

}  // namespace

std::optional<instruction_set> instruction_set_named(std::string_view name) noexcept
{
    // A name of nothing but ignored units names nothing.
    bool blank = true;
    for (const char c : name) blank = blank && ignored_in_names(c);
    if (blank) return std::nullopt;
    for (const set_spelling& spelling : identifiers)
        if (same_name(name, name_of(spelling.set)) || same_name(name, spelling.identifier)) return spelling.set;
    return std::nullopt;
}

environment_cap instruction_set_cap_from_environment() noexcept
{
#if defined(__wasm__)
    // A WebAssembly module has no environment: its host picks the module.
    const char* named = nullptr;
#else
    const char* named = std::getenv("CORVALE_INSTRUCTION_SET");
#endif
    if (named == nullptr || *named == '\0') return {nullptr, true, all_sets[std::size(all_sets) - 1]};
    const std::optional<instruction_set> set = instruction_set_named(named);
    return {named, set.has_value(), set.value_or(instruction_set::portable)};
}

unsigned processor_family(unsigned signature) noexcept
{
    const unsigned base = signature >> 8 & 0xF;
    return base == 0xF ? base + (signature >> 20 & 0xFF) : base;
}

bool fast_bit_gathering(std::string_view vendor, unsigned family) noexcept
{
    if (vendor == "GenuineIntel") return true;
    return vendor == "AuthenticAMD" && family >= 0x19;
}

bool supports(instruction_set set) noexcept
{
    switch (set) {
    case instruction_set::portable: return true;
    case instruction_set::simd128: return CORVALE_WASM_SIMD_SKIPPERS != 0;
    case instruction_set::sse2: return features().sse2;
    case instruction_set::avx2: return features().avx2;
    case instruction_set::avx2_bmi2: return features().avx2_bmi2;
    case instruction_set::avx512: return features().avx512;
    }
    return false;
}

instruction_set widest_instruction_set() noexcept
{
    static const instruction_set widest = [] {
        const instruction_set allowed = instruction_set_cap_from_environment().widest_allowed;
        instruction_set found = instruction_set::portable;
        for (const instruction_set set : all_sets)
            if (set <= allowed && supports(set)) found = set;
        return found;
    }();
    return widest;
}

const char* name_of(instruction_set set) noexcept
{
    switch (set) {
    case instruction_set::portable: return "portable";
    case instruction_set::simd128: return "WebAssembly SIMD";
    case instruction_set::sse2: return "SSE2";
    case instruction_set::avx2: return "AVX2";
    case instruction_set::avx2_bmi2: return "AVX2+BMI2";
    case instruction_set::avx512: return "AVX-512";
    }
    return "?";
}

}  // namespace corvale

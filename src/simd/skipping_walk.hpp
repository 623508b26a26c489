// SPDX-License-Identifier: MIT
#pragma once

#include "frame/result_list.hpp"
#include "simd/instruction_sets.hpp"
#include "text/unit.hpp"
#include "simd/skippers.hpp"
#include "simd/wasm_simd128.hpp"
#include "simd/x86.hpp"

namespace corvale {

// A scanner's walk compiled once per instruction set, its skipper inlined
// into it, and the choice among them at run time.
//
// Walk provides
//   template <class Skipper> static bool run(const unit* text, result_list& results) noexcept;
//   static constexpr bool gathers_bits;  // whether it gains from Skipper::isa::gathers_bits
// and Stops are the stop sets of its lexical states. A walk that does not
// gather bits runs its AVX2 build where AVX2 with BMI2 is asked for.
template <class Walk, const auto& Stops>
struct skipping_walk {
#if CORVALE_X86_SKIPPERS
#if CORVALE_X86_64_SKIPPERS
    CORVALE_TARGET_AVX512 CORVALE_WHOLE_WALK static bool avx512(const unit* text, result_list& results) noexcept
    {
        const bool walked = Walk::template run<group_skipper<avx512::groups, Stops>>(text, results);
        avx512_vector::leave();
        return walked;
    }

    CORVALE_TARGET_AVX2_BMI2 CORVALE_WHOLE_WALK static bool avx2_bmi2(const unit* text, result_list& results) noexcept
    {
        const bool walked = Walk::template run<group_skipper<avx2_bmi2::groups, Stops>>(text, results);
        avx2_vector::leave();
        return walked;
    }
#endif

    CORVALE_TARGET_AVX2 CORVALE_WHOLE_WALK static bool avx2(const unit* text, result_list& results) noexcept
    {
        const bool walked = Walk::template run<group_skipper<avx2::groups, Stops>>(text, results);
        avx2_vector::leave();  // not every build of the walk clears them on its own
        return walked;
    }

    CORVALE_TARGET_SSE2 CORVALE_WHOLE_WALK static bool sse2(const unit* text, result_list& results) noexcept
    {
        return Walk::template run<group_skipper<sse2::groups, Stops>>(text, results);
    }
#endif

#if CORVALE_WASM_SIMD_SKIPPERS
    CORVALE_WHOLE_WALK static bool simd128(const unit* text, result_list& results) noexcept
    {
        return Walk::template run<group_skipper<wasm_simd128::groups, Stops>>(text, results);
    }
#endif

    // With `set`, or one unit at a time when the processor lacks it or the
    // text's units are not aligned.
    static bool with(const unit* text, result_list& results, instruction_set set) noexcept
    {
        if (!units_aligned(text) || !supports(set)) set = instruction_set::portable;
        switch (set) {
#if CORVALE_X86_64_SKIPPERS
        case instruction_set::avx512: return avx512(text, results);
        case instruction_set::avx2_bmi2:
            if constexpr (Walk::gathers_bits) return avx2_bmi2(text, results);
            return avx2(text, results);
#endif
#if CORVALE_X86_SKIPPERS
        case instruction_set::avx2: return avx2(text, results);
        case instruction_set::sse2: return sse2(text, results);
#endif
#if CORVALE_WASM_SIMD_SKIPPERS
        case instruction_set::simd128: return simd128(text, results);
#endif
        default: return Walk::template run<scalar_skipper<Stops>>(text, results);
        }
    }
};

}  // namespace corvale

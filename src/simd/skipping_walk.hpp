// SPDX-License-Identifier: MIT
#pragma once

#include "frame/result_list.hpp"
#include "simd/instruction_set_registry.hpp"
#include "simd/skippers.hpp"
#include "text/unit.hpp"

namespace corvale {

// A scanner's walk compiled once per instruction set (each registry entry's
// `walk`, its skipper inlined into it), and the choice among them at run
// time.
//
// Walk provides
//   template <class Skipper> static bool run(const unit* text, result_list& results) noexcept;
//   static constexpr bool gathers_bits;  // whether it gains from Skipper::isa::gathers_bits
// and Stops are the stop sets of its lexical states. A walk that does not
// gather bits runs the narrower set's build where a set adds nothing else
// (AVX2 with BMI2: the AVX2 build).
template <class Walk, const auto& Stops>
struct skipping_walk {
    // With `set`, or one unit at a time when the processor lacks it or the
    // text's units are not aligned.
    static bool with(const unit* text, result_list& results, instruction_set set) noexcept
    {
        if (!units_aligned(text) || !supports(set)) set = instruction_set::portable;
        return with_instruction_set(set, [&]<class Set>() { return build_for<Set>(text, results); });
    }

private:
    template <class Set>
    static bool build_for(const unit* text, result_list& results) noexcept
    {
        if constexpr (requires { Set::adds_only_bit_gathering; } && !Walk::gathers_bits)
            return build_for<typename Set::narrower>(text, results);
        else
            return Set::template walk<Walk, Stops>(text, results);
    }
};

}  // namespace corvale

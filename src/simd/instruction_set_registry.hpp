// SPDX-License-Identifier: MIT
#pragma once

// The registry of instruction sets: every set is an enum constant below and
// an entry of `instruction_set_registry`, and everything else follows from
// them: dispatch (supports, widest_instruction_set, the scanners' walks in
// skipping_walk.hpp, replace's search in copying_search.cpp), the names
// CORVALE_INSTRUCTION_SET accepts, and the sets the differential tests,
// fuzzers and benchmarks run (built_instruction_sets, supported_...).
//
// An entry is a struct in the set's own file (sse2.hpp, neon.hpp, ...):
//   static constexpr std::string_view name, identifier;  // for people; both accepted by the variable
//   using narrower = ...;           // the entry it extends: the variable naming this set allows that one too
//   static constexpr bool built;    // whether this build carries the set; the rest only where it does:
//   static bool supported() noexcept;  // the processor check
//   template <class Walk, const auto& Stops>
//   static bool walk(const unit* text, result_list& results) noexcept;  // compiled for the set
//   using search = ...;             // replace's search: find_copying and copy (replace/copying_search.inl)
// and may say `static constexpr bool adds_only_bit_gathering = true;` (a
// walk that gathers no bits then runs the narrower set's build).

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "simd/instruction_sets.hpp"

namespace corvale {

// Each processor's sets narrowest first; the order of the list below.
enum class instruction_set : std::uint8_t {
    portable,
    sse2,
    avx2,
    avx2_bmi2,
    avx512,
    simd128,
    neon,
};

}  // namespace corvale

#include "simd/avx2.hpp"
#include "simd/avx512.hpp"
#include "simd/neon.hpp"
#include "simd/portable.hpp"
#include "simd/sse2.hpp"
#include "simd/wasm_simd128.hpp"

namespace corvale {

template <instruction_set Id, class Set>
struct registered {
    static constexpr instruction_set id = Id;
    using set = Set;
};

template <class... Entries>
struct set_list {
    static constexpr std::size_t size = sizeof...(Entries);
};

// Narrowest to widest within each processor: with no cap, the last set
// supported runs.
using instruction_set_registry = set_list<
    registered<instruction_set::portable, portable_set>,
    registered<instruction_set::sse2, sse2_set>,
    registered<instruction_set::avx2, avx2_set>,
    registered<instruction_set::avx2_bmi2, avx2_bmi2_set>,
    registered<instruction_set::avx512, avx512_set>,
    registered<instruction_set::simd128, wasm_simd128_set>,
    registered<instruction_set::neon, neon_set>>;

namespace registry_detail {

template <class... Entries>
constexpr bool lists_each_constant_once(set_list<Entries...>)
{
    std::size_t i = 0;
    return ((static_cast<std::size_t>(Entries::id) == i++) && ...);
}

template <class Run, class First, class... Rest>
decltype(auto) dispatch(instruction_set set, Run& run, set_list<First, Rest...>)
{
    if constexpr (First::set::built)
        if (set == First::id) return run.template operator()<typename First::set>();
    if constexpr (sizeof...(Rest) == 0)
        return run.template operator()<portable_set>();
    else
        return dispatch(set, run, set_list<Rest...>{});
}

}  // namespace registry_detail

static_assert(registry_detail::lists_each_constant_once(instruction_set_registry{}),
              "every instruction_set constant has one registry entry, in the enum's order");

// `run.template operator()<Set>()` with the entry of `set`, or the portable
// one where this build does not carry `set`.
template <class Run>
decltype(auto) with_instruction_set(instruction_set set, Run run)
{
    return registry_detail::dispatch(set, run, instruction_set_registry{});
}

// Calls `visit.template operator()<Id, Set>()` for every entry, in order.
template <class Visit>
constexpr void for_each_instruction_set(Visit visit)
{
    [&]<class... Entries>(set_list<Entries...>) {
        (visit.template operator()<Entries::id, typename Entries::set>(), ...);
    }(instruction_set_registry{});
}

}  // namespace corvale

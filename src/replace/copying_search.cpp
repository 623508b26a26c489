// The search for occurrences: a vector compare of two units of `find` (its
// first and its last, or its only one) over blocks of the text, the rest
// compared where both stand, and each block copied to the output on the way
// while there is room for it.

#include "replace/copying_search.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "text/match.hpp"
#include "simd/skippers.hpp"
#include "simd/wasm_simd128.hpp"
#include "simd/x86.hpp"

namespace corvale::replacement {

namespace {

bool occurs_at(const unit* text, std::size_t p, std::u16string_view find) noexcept
{
    return !find.empty() && token_matches(text, p, find.data(), find.size());
}

// One unit at a time from p, copying each unit passed while there is room.
search_and_copy one_at_a_time(const unit* text, std::size_t from, std::size_t p, std::u16string_view find,
                              unit* copy_to, std::size_t copy_limit, std::size_t copied) noexcept
{
    for (; text[p] != nul; ++p) {
        if (occurs_at(text, p, find)) return {p, true, copied};
        if (copied == p - from && copied < copy_limit) copy_to[copied++] = text[p];
    }
    return {p, false, copied};
}

#if CORVALE_X86_SKIPPERS

namespace sse2 {
using vector = sse2_vector;
#define CORVALE_SEARCH_TARGET CORVALE_TARGET_SSE2
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace sse2

namespace avx2 {
using vector = avx2_vector;
#define CORVALE_SEARCH_TARGET CORVALE_TARGET_AVX2
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace avx2

#endif

#if CORVALE_WASM_SIMD_SKIPPERS
namespace wasm_simd128 {
using vector = wasm_simd128_vector;
#define CORVALE_SEARCH_TARGET
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace wasm_simd128
#endif

}  // namespace

search_and_copy find_copying(const unit* text, std::size_t from, std::u16string_view find, unit* copy_to,
                             std::size_t copy_limit, instruction_set set) noexcept
{
    if (!units_aligned(text) || !supports(set)) set = instruction_set::portable;
    switch (set) {
#if CORVALE_X86_SKIPPERS
    // The search compares whole units, two blocks a step: AVX-512 would
    // only widen the blocks.
    case instruction_set::avx512:
    case instruction_set::avx2_bmi2:
    case instruction_set::avx2: return avx2::vector_search(text, from, find, copy_to, copy_limit);
    case instruction_set::sse2: return sse2::vector_search(text, from, find, copy_to, copy_limit);
#endif
#if CORVALE_WASM_SIMD_SKIPPERS
    case instruction_set::simd128: return wasm_simd128::vector_search(text, from, find, copy_to, copy_limit);
#endif
    default: return one_at_a_time(text, from, from, find, copy_to, copy_limit, 0);
    }
}

}  // namespace corvale::replacement

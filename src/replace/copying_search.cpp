// SPDX-License-Identifier: MIT
// The search for occurrences: a vector compare of two units of `find` (its
// first and its last, or its only one) over blocks of the text, candidates
// with an ASCII word unit beside them dropped by vector compares too, the
// rest compared where both stand, and each block copied to the output on the
// way while there is room for it. Candidates that keep failing late hand the
// rest of the search over to the Two-Way search, which stays linear.

#include "replace/copying_search.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

#include "derived/ascii_word_units.hpp"
#include "simd/skippers.hpp"
#include "simd/wasm_simd128.hpp"
#include "simd/x86.hpp"
#include "text/match.hpp"
#include "text/word_chars.hpp"

namespace corvale::replacement {

namespace {

bool overlaps_itself(std::u16string_view word) noexcept
{
    for (std::size_t length = 1; length < word.size(); ++length)
        if (word.substr(0, length) == word.substr(word.size() - length)) return true;
    return false;
}

enum class verdict { none, occurrence, hand_over };

// Candidates compared one by one from their first unit, counting the units
// that matched in vain (and those of occurrences passed over): once they
// outnumber twice the units the search has moved on (and four words), the
// word is one whose candidates fail late, and the Two-Way search takes over.
class candidate_checks {
public:
    candidate_checks(const search_word& find, std::size_t from, std::size_t copy_limit) noexcept
        : find_(find), from_(from),
          pass_over_until_(find.passed_over && copy_limit > find.occurrence_room
                               ? from + (copy_limit - find.occurrence_room)
                               : from)
    {
    }

    // Occurrences from here on are found whether whole words or not: the
    // output has no room left for them without growing.
    std::size_t pass_over_until() const noexcept { return pass_over_until_; }

    verdict at(const unit* text, std::size_t p) noexcept
    {
        const std::size_t n = find_.units.size();
        if (n == 0) return verdict::none;
        std::size_t matched = 0;
        while (matched < n && text[p + matched] == find_.units[matched]) ++matched;
        if (matched == n && (p >= pass_over_until_ || (left_boundary(text, p) && right_boundary(text, p, n))))
            return verdict::occurrence;
        wasted_ += matched;
        return wasted_ > 2 * (p - from_) + 4 * n ? verdict::hand_over : verdict::none;
    }

    search_and_copy handed_over(const unit* text, std::size_t p, std::size_t copied,
                                unit_finder find_unit) const noexcept
    {
        const two_way_result found =
            two_way_search(text, p, find_.units, find_.factors, pass_over_until_, find_unit);
        return {found.at, found.found, copied};
    }

private:
    const search_word& find_;
    std::size_t from_;
    std::size_t pass_over_until_;
    std::size_t wasted_ = 0;
};

std::size_t unit_or_nul(const unit* text, std::size_t from, unit key) noexcept
{
    while (text[from] != key && text[from] != nul) ++from;
    return from;
}

// One unit at a time from p, copying each unit passed while there is room.
search_and_copy one_at_a_time(const unit* text, std::size_t from, std::size_t p, candidate_checks& checks,
                              unit* copy_to, std::size_t copy_limit, std::size_t copied,
                              unit_finder find_unit = unit_or_nul) noexcept
{
    for (; text[p] != nul; ++p) {
        switch (checks.at(text, p)) {
        case verdict::occurrence: return {p, true, copied};
        case verdict::hand_over: return checks.handed_over(text, p, copied, find_unit);
        case verdict::none: break;
        }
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

search_word::search_word(std::u16string_view word, std::size_t with_length) noexcept
    : units(word), occurrence_room(std::max(word.size(), with_length)),
      passed_over(!word.empty() && word.size() <= max_passed_over && !overlaps_itself(word)),
      factors(factorize(word))
{
}

search_and_copy find_copying(const unit* text, std::size_t from, const search_word& find, unit* copy_to,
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
    default: {
        candidate_checks checks(find, from, copy_limit);
        return one_at_a_time(text, from, from, checks, copy_to, copy_limit, 0);
    }
    }
}

void copy_text(unit* to, const unit* from, std::size_t count, instruction_set set) noexcept
{
    if (!supports(set)) set = instruction_set::portable;
    switch (set) {
#if CORVALE_X86_SKIPPERS
    case instruction_set::avx512:
    case instruction_set::avx2_bmi2:
    case instruction_set::avx2: return avx2::vector_copy(to, from, count);
    case instruction_set::sse2: return sse2::vector_copy(to, from, count);
#endif
#if CORVALE_WASM_SIMD_SKIPPERS
    case instruction_set::simd128: return wasm_simd128::vector_copy(to, from, count);
#endif
    default: std::copy_n(from, count, to);
    }
}

}  // namespace corvale::replacement

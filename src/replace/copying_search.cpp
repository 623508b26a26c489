// The search for occurrences: a vector compare of the first two units of
// `find` (or its only one) over a block of the text, the rest compared where
// both stand, and each block copied to the output on the way while there is
// room for it.

#include "replace/copying_search.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/match.hpp"
#include "text/unit_skip.hpp"
#include "text/unit_skip_x86.hpp"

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

struct sse2_search {
    static constexpr std::size_t block_units = 8;
    static constexpr std::size_t block_bytes = 16;

    CORVALE_TARGET_SSE2 CORVALE_READS_WHOLE_BLOCKS static __m128i load(const unit* at)
    {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    }
    CORVALE_TARGET_SSE2 static bool holds_nul(__m128i units)
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi16(units, _mm_setzero_si128())) != 0;
    }
    CORVALE_TARGET_SSE2 static void store(unit* to, __m128i units)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), units);
    }

    struct searcher {
        __m128i firsts, seconds;
        bool pairs;
        CORVALE_TARGET_SSE2 searcher(unit first, unit second)
            : firsts(_mm_set1_epi16(static_cast<short>(first))),
              seconds(_mm_set1_epi16(static_cast<short>(second))),
              pairs(second != nul)
        {
        }
        // Lanes of the two blocks at `at` where the first unit, and the second after it, stand.
        CORVALE_TARGET_SSE2 std::uint32_t candidates(const unit* at, __m128i low, __m128i high) const
        {
            __m128i low_hits = _mm_cmpeq_epi16(low, firsts);
            __m128i high_hits = _mm_cmpeq_epi16(high, firsts);
            if (pairs) {
                low_hits = _mm_and_si128(low_hits, _mm_cmpeq_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), seconds));
                high_hits = _mm_and_si128(high_hits, _mm_cmpeq_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 9)), seconds));
            }
            return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low_hits, high_hits)));
        }
    };
};

struct avx2_search {
    static constexpr std::size_t block_units = 16;
    static constexpr std::size_t block_bytes = 32;

    CORVALE_TARGET_AVX2 CORVALE_READS_WHOLE_BLOCKS static __m256i load(const unit* at)
    {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
    }
    // A byte mask, not a vector test: memory checkers follow the mask bit by
    // bit through the block's units after the NUL, which are not the text's.
    CORVALE_TARGET_AVX2 static bool holds_nul(__m256i units)
    {
        return _mm256_movemask_epi8(_mm256_cmpeq_epi16(units, _mm256_setzero_si256())) != 0;
    }
    CORVALE_TARGET_AVX2 static void store(unit* to, __m256i units)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), units);
    }

    struct searcher {
        __m256i firsts, seconds;
        bool pairs;
        CORVALE_TARGET_AVX2 searcher(unit first, unit second)
            : firsts(_mm256_set1_epi16(static_cast<short>(first))),
              seconds(_mm256_set1_epi16(static_cast<short>(second))),
              pairs(second != nul)
        {
        }
        CORVALE_TARGET_AVX2 std::uint32_t candidates(const unit* at, __m256i low, __m256i high) const
        {
            __m256i low_hits = _mm256_cmpeq_epi16(low, firsts);
            __m256i high_hits = _mm256_cmpeq_epi16(high, firsts);
            if (pairs) {
                low_hits = _mm256_and_si256(low_hits, _mm256_cmpeq_epi16(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), seconds));
                high_hits = _mm256_and_si256(high_hits, _mm256_cmpeq_epi16(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 17)), seconds));
            }
            const __m256i hits = _mm256_or_si256(low_hits, high_hits);
            if (_mm256_testz_si256(hits, hits)) return 0;
            // packs works within 128-bit halves; the permutation restores text order.
            return static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(low_hits, high_hits), 0xD8)));
        }
    };
};

namespace sse2 {
using blocks = sse2_search;
#define CORVALE_SEARCH_TARGET CORVALE_TARGET_SSE2
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace sse2

namespace avx2 {
using blocks = avx2_search;
#define CORVALE_SEARCH_TARGET CORVALE_TARGET_AVX2
#include "replace/copying_search.inl"
#undef CORVALE_SEARCH_TARGET
}  // namespace avx2

#endif

}  // namespace

search_and_copy find_copying(const unit* text, std::size_t from, std::u16string_view find, unit* copy_to,
                             std::size_t copy_limit, instruction_set set) noexcept
{
    if (!units_aligned(text) || !supports(set)) set = instruction_set::portable;
    switch (set) {
#if CORVALE_X86_SKIPPERS
    case instruction_set::avx2: return avx2::vector_search(text, from, find, copy_to, copy_limit);
    case instruction_set::sse2: return sse2::vector_search(text, from, find, copy_to, copy_limit);
#endif
    default: return one_at_a_time(text, from, from, find, copy_to, copy_limit, 0);
    }
}

}  // namespace corvale::replacement

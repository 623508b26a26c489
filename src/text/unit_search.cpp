/*
 * Finds the first place in NUL-terminated text where one unit, or two in a row, stands, and gives
 * the NUL's position when there is none. The entry point picks a vector search or the plain loop
 * once per call. The vector searches step unit by unit to an aligned address, compare whole blocks
 * from there, and hand the block that holds the NUL to the plain loop, so all paths give the same
 * answer.
 */
#include "text/unit_search.hpp"

#include <bit>
#include <cstdint>

#include "text/unit_skip.hpp"
#include "text/unit_skip_x86.hpp"

namespace corvale {

namespace {

bool pair_at(const unit* text, std::size_t p, unit first, unit second) noexcept
{
    // The caller has ruled out a NUL at p, so p + 1 is at most the NUL's position; a NUL there
    // never equals a non-NUL second.
    return text[p] == first && (second == nul || text[p + 1] == second);
}

std::size_t find_one_at_a_time(const unit* text, std::size_t p, unit first, unit second) noexcept
{
    while (text[p] != nul && !pair_at(text, p, first, second)) ++p;
    return p;
}

#if CORVALE_X86_SKIPPERS

// Up to an aligned block one unit at a time; then a block at a time, first
// and second units compared in 16-bit lanes. A block is read only when the
// ones before it hold no NUL, so the second units (one unit further on, read
// unaligned) are the text's too.
CORVALE_TARGET_SSE2 CORVALE_READS_WHOLE_BLOCKS std::size_t find_sse2(const unit* text, std::size_t p, unit first,
                                                                   unit second) noexcept
{
    constexpr std::size_t block_units = 8;
    // Ends only when the text is aligned to its unit size: from an address 10 bytes past a 16-byte
    // boundary, three steps of 2 reach the next one.
    for (; reinterpret_cast<std::uintptr_t>(text + p) % (block_units * sizeof(unit)) != 0; ++p)
        if (text[p] == nul || pair_at(text, p, first, second)) return p;
    const __m128i zero = _mm_setzero_si128();
    const __m128i firsts = _mm_set1_epi16(static_cast<short>(first));
    const __m128i seconds = _mm_set1_epi16(static_cast<short>(second));
    for (;; p += block_units) {
        const __m128i units = _mm_load_si128(reinterpret_cast<const __m128i*>(text + p));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
        // Tested before the hits, since lanes after the NUL could match too; the plain loop
        // rescans this block from its start and stops at a match or the NUL, whichever comes
        // first.
        if (ends != 0) return find_one_at_a_time(text, p, first, second);
        __m128i hits = _mm_cmpeq_epi16(units, firsts);
        if (second != nul) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + 1));
            hits = _mm_and_si128(hits, _mm_cmpeq_epi16(next, seconds));
        }
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(hits));
        // The byte mask has two bits per unit: a match in lane 3 sets bits 6 and 7, and 6 / 2
        // gives 3.
        if (found != 0) return p + static_cast<std::size_t>(std::countr_zero(found)) / 2;
    }
}

// The same steps as find_sse2 with 32-byte blocks, so up to 15 units go one at a time first.
CORVALE_TARGET_AVX2 CORVALE_READS_WHOLE_BLOCKS std::size_t find_avx2(const unit* text, std::size_t p, unit first,
                                                                   unit second) noexcept
{
    constexpr std::size_t block_units = 16;
    for (; reinterpret_cast<std::uintptr_t>(text + p) % (block_units * sizeof(unit)) != 0; ++p)
        if (text[p] == nul || pair_at(text, p, first, second)) return p;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i firsts = _mm256_set1_epi16(static_cast<short>(first));
    const __m256i seconds = _mm256_set1_epi16(static_cast<short>(second));
    for (;; p += block_units) {
        const __m256i units = _mm256_load_si256(reinterpret_cast<const __m256i*>(text + p));
        const auto ends = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(units, zero)));
        if (ends != 0) return find_one_at_a_time(text, p, first, second);
        __m256i hits = _mm256_cmpeq_epi16(units, firsts);
        if (second != nul) {
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + p + 1));
            hits = _mm256_and_si256(hits, _mm256_cmpeq_epi16(next, seconds));
        }
        const auto found = static_cast<unsigned>(_mm256_movemask_epi8(hits));
        if (found != 0) return p + static_cast<std::size_t>(std::countr_zero(found)) / 2;
    }
}

#endif

}  // namespace

std::size_t find_pair_or_end(const unit* text, std::size_t from, unit first, unit second,
                             instruction_set set) noexcept
{
    // A misaligned text would never reach a block boundary in the vector searches, so it takes the
    // plain loop, as does a set that is not supported.
    if (!units_aligned(text) || !supports(set)) set = instruction_set::portable;
    switch (set) {
#if CORVALE_X86_SKIPPERS
    case instruction_set::avx2: return find_avx2(text, from, first, second);
    case instruction_set::sse2: return find_sse2(text, from, first, second);
#endif
    // Also takes any set without a case above.
    default: return find_one_at_a_time(text, from, first, second);
    }
}

}  // namespace corvale

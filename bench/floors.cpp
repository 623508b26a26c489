// SPDX-License-Identifier: MIT
#include "floors.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define CORVALE_FLOOR_SSE2 1
#endif

std::size_t count_lfs_sse2(const char16_t* text, std::size_t units)
{
    std::size_t count = 0;
    std::size_t i = 0;
#if CORVALE_FLOOR_SSE2
    const __m128i lf = _mm_set1_epi16(0x0A);
    const __m128i ones = _mm_set1_epi16(1);
    // Four accumulators of 16-bit lanes, each lane counting down by one per LF
    // (a compare gives -1); emptied before any lane can overflow.
    while (units - i >= 32) {
        __m128i sums[4] = {};
        // Each lane sees one unit per block, so it can rise by at most one per block. Stopping at
        // 0x7FFF blocks keeps it within the signed 16-bit range that `_mm_madd_epi16` reads; one
        // more could turn 32767 into a negative number.
        const std::size_t blocks = (units - i) / 32 < 0x7FFF ? (units - i) / 32 : 0x7FFF;
        for (std::size_t b = 0; b < blocks; ++b, i += 32) {
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8 * k));
                sums[k] = _mm_sub_epi16(sums[k], _mm_cmpeq_epi16(v, lf));
            }
        }
        __m128i total = _mm_setzero_si128();
        // Multiplying by one and adding neighbours widens the 16-bit lanes to 32 bits. A total
        // lane gathers at most 4 * 2 * 32767 = 262136, far from overflowing.
        for (const __m128i& sum : sums) total = _mm_add_epi32(total, _mm_madd_epi16(sum, ones));
        std::int32_t lanes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), total);
        count += static_cast<std::size_t>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    }
#endif
    // Counts the last 0 to 31 units, or the whole text when built without SSE2.
    for (; i < units; ++i) count += text[i] == 0x0A;
    return count;
}

void copy_units(char16_t* to, const char16_t* from, std::size_t units)
{
    std::memcpy(to, from, units * sizeof(char16_t));
}

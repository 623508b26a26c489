// SPDX-License-Identifier: MIT
#include "ascii_widen.hpp"

#if defined(__x86_64__) || defined(_M_X64) || defined(__SSE2__)
// SSE2 belongs to every x86-64 processor, so code under this macro needs no check at run time.
#  define CORVALE_WIDEN_SSE2 1
#  include <immintrin.h>
#endif
#if defined(CORVALE_WIDEN_SSE2) && (defined(__GNUC__) || defined(__clang__))
// The target attribute and __builtin_cpu_supports used for AVX2 are GCC and Clang extensions;
// other compilers stay with SSE2.
#  define CORVALE_WIDEN_AVX2 1
#endif

// Returns how many units were written, which is also the index of the first non-ASCII byte, or
// count if there is none.
std::size_t widen_ascii_scalar(const char* bytes, std::size_t count, char16_t* units)
{
    std::size_t i = 0;
    // Where char is signed, 0xC3 would compare as -61 and pass for ASCII without the cast.
    for (; i < count && static_cast<unsigned char>(bytes[i]) < 0x80; ++i)
        units[i] = static_cast<char16_t>(bytes[i]);
    return i;
}

#if defined(CORVALE_WIDEN_SSE2)
namespace {

// 16 bytes at a time; the block holding the first non-ASCII byte is finished
// by the scalar loop.
std::size_t widen_sse2(const char* bytes, std::size_t count, char16_t* units)
{
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // The mask collects the top bit of each byte. Leaving before the stores keeps units beyond
        // the stopping byte untouched.
        if (_mm_movemask_epi8(block) != 0) break;
        // Interleaving with zero bytes turns 0x41 into the little-endian unit 0x0041.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i + 8), _mm_unpackhi_epi8(block, zero));
    }
    return i + widen_ascii_scalar(bytes + i, count - i, units + i);
}

#  if defined(CORVALE_WIDEN_AVX2)
__attribute__((target("avx2"))) std::size_t widen_avx2(const char* bytes, std::size_t count,
                                                       char16_t* units)
{
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        if (_mm256_movemask_epi8(block) != 0) break;
        // Each 128-bit half is widened separately, because a 256-bit unpack works within lanes and
        // would leave the units out of order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(units + i),
                            _mm256_cvtepu8_epi16(_mm256_castsi256_si128(block)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(units + i + 16),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(block, 1)));
    }
    // Clean upper halves before the SSE2 code that finishes the block.
    _mm256_zeroupper();
    // For 50 ASCII bytes, 32 are done here, 16 by SSE2 and 2 by the scalar loop.
    return i + widen_sse2(bytes + i, count - i, units + i);
}
#  endif

}  // namespace
#endif

std::size_t widen_ascii(const char* bytes, std::size_t count, char16_t* units)
{
#if defined(CORVALE_WIDEN_AVX2)
    // Asked once, on the first call; widen_avx2 must not run on a processor without AVX2.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return widen_avx2(bytes, count, units);
#endif
#if defined(CORVALE_WIDEN_SSE2)
    return widen_sse2(bytes, count, units);
#else
    return widen_ascii_scalar(bytes, count, units);
#endif
}

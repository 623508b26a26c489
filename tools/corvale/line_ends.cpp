// SPDX-License-Identifier: MIT
#include "line_ends.hpp"

#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#  define CORVALE_LINE_ENDS_X86 1
#  include <immintrin.h>
#endif

std::size_t after_line_ends_scalar(std::string_view text, std::size_t count)
{
    for (std::size_t i = 0; count > 0; ++i) {
        if (i == text.size()) return std::string_view::npos;
        if (text[i] == '\n' && --count == 0) return i + 1;
    }
    return 0;
}

namespace {

// One LF at a time, each found by memchr: for a processor without a
// population count instruction.
std::size_t after_line_ends_memchr(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (; count > 0; --count) {
        const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
        if (lf == nullptr) return std::string_view::npos;
        at = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    }
    return at;
}

#if defined(CORVALE_LINE_ENDS_X86)
// The `count`-th set bit (from 1) of `mask`, which has at least that many.
__attribute__((target("sse2,popcnt"))) unsigned nth_bit(unsigned mask, std::size_t count)
{
    for (; count > 1; --count) mask &= mask - 1;
    return static_cast<unsigned>(__builtin_ctz(mask));
}

// 16 bytes at a time: the LFs of a block as a mask, counted by POPCNT; the
// block that holds the one wanted is searched bit by bit, and the tail of
// fewer than 16 bytes byte by byte.
__attribute__((target("sse2,popcnt"))) std::size_t after_line_ends_sse2(std::string_view text, std::size_t count)
{
    if (count == 0) return 0;
    const __m128i lf = _mm_set1_epi8('\n');
    std::size_t i = 0;
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        const auto found = static_cast<std::size_t>(_mm_popcnt_u32(mask));
        if (found >= count) return i + nth_bit(mask, count) + 1;
        count -= found;
    }
    const std::size_t rest = after_line_ends_scalar(text.substr(i), count);
    return rest == std::string_view::npos ? rest : i + rest;
}

// 32 bytes at a time, as above.
__attribute__((target("avx2,popcnt"))) std::size_t after_line_ends_avx2(std::string_view text,
                                                                             std::size_t count)
{
    if (count == 0) return 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    std::size_t i = 0;
    for (; i + 32 <= text.size(); i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i));
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, lf)));
        const auto found = static_cast<std::size_t>(_mm_popcnt_u32(mask));
        if (found >= count) {
            _mm256_zeroupper();
            return i + nth_bit(mask, count) + 1;
        }
        count -= found;
    }
    // Clean upper halves before the code that finishes the text.
    _mm256_zeroupper();
    const std::size_t rest = after_line_ends_sse2(text.substr(i), count);
    return rest == std::string_view::npos ? rest : i + rest;
}
#endif

}  // namespace

std::size_t after_line_ends(std::string_view text, std::size_t count)
{
#if defined(CORVALE_LINE_ENDS_X86)
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    static const bool popcnt = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("popcnt");
    if (avx2) return after_line_ends_avx2(text, count);
    if (popcnt) return after_line_ends_sse2(text, count);
#endif
    return after_line_ends_memchr(text, count);
}

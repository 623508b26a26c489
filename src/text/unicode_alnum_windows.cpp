// SPDX-License-Identifier: MIT
// Classification of units from 0x0100 up on Windows: the system's own
// character types (GetStringTypeW, CT_CTYPE1), asked once for the whole range
// and kept as a bitmap, so that the walks never call into the system per unit.

#ifndef WIN32_LEAN_AND_MEAN
#  define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

#include "text/word_chars.hpp"

namespace corvale {

namespace {

constexpr WORD alnum_types = C1_ALPHA | C1_UPPER | C1_LOWER | C1_DIGIT;
static_assert(alnum_types == 0x107);

constexpr unsigned first_classified = 0x0100;
constexpr unsigned last_classified = 0xFFFE;

// Units go to the system in aligned blocks of this many. 0xD800-0xDBFF and
// 0xDC00-0xDFFF then fall into different calls, so no block ever holds a high
// surrogate followed by a low one: every surrogate is classified by itself.
constexpr unsigned batch_units = 0x400;

struct alnum_bitmap {
    std::uint64_t words[0x10000 / 64];
};

alnum_bitmap classify_with_the_system() noexcept
{
    alnum_bitmap bitmap{};
    wchar_t units[batch_units];
    WORD types[batch_units];
    for (unsigned start = first_classified; start <= last_classified;
         start = (start / batch_units + 1) * batch_units) {
        const unsigned end = start / batch_units * batch_units + batch_units;  // exclusive
        const unsigned count = (end > last_classified ? last_classified + 1 : end) - start;
        for (unsigned i = 0; i < count; ++i) units[i] = static_cast<wchar_t>(start + i);
        // A failed call leaves the whole block clear: not alphanumeric.
        if (!GetStringTypeW(CT_CTYPE1, units, static_cast<int>(count), types)) continue;
        for (unsigned i = 0; i < count; ++i) {
            if ((types[i] & alnum_types) == 0) continue;
            const unsigned u = start + i;
            bitmap.words[u / 64] |= std::uint64_t{1} << (u % 64);
        }
    }
    return bitmap;
}

}  // namespace

const std::uint64_t* unicode_alnum_bitmap() noexcept
{
    // Built on first use, once, even when several threads (replace may run on
    // many at once) get here together: the language serialises this initialisation.
    static const alnum_bitmap bitmap = classify_with_the_system();
    return bitmap.words;
}

}  // namespace corvale

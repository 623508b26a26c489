// SPDX-License-Identifier: MIT
// The bitmap built from a few large GetStringTypeW calls says, for every unit
// from 0x0100 to 0xFFFE, what a call for that unit alone says.

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#  define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "text/word_chars.hpp"

namespace corvale {
namespace {

bool system_says_alnum(unit u)
{
    const wchar_t single = static_cast<wchar_t>(u);
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, &single, 1, &type)) return false;
    return (type & (C1_ALPHA | C1_UPPER | C1_LOWER | C1_DIGIT)) != 0;
}

TEST(WindowsClassification, MatchesOneCallPerUnit)
{
    int alnum_count = 0;
    int mismatches = 0;
    for (unsigned u = 0x0100; u <= 0xFFFE; ++u) {
        const bool expected = system_says_alnum(static_cast<unit>(u));
        const bool actual = is_alnum(static_cast<unit>(u));
        alnum_count += actual ? 1 : 0;
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << "U+" << u << ": bitmap " << actual << ", system " << expected;
    }
    EXPECT_EQ(mismatches, 0);
    // Letters and digits fill much of the plane: a bitmap left (nearly) empty
    // by failed calls would agree with failing single calls too.
    EXPECT_GT(alnum_count, 40000);
}

}  // namespace
}  // namespace corvale

// SPDX-License-Identifier: MIT
// The walks and the search built for AVX2 return with the upper halves of the
// vector registers clear. Left in use, they slow every legacy SSE instruction
// the host runs afterwards (its own code, or a C library built for any x86)
// several times over, until something clears them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frame/memory.hpp"
#include "frame/result_list.hpp"
#include "replace/replace.hpp"
#include "scanners/c_family.hpp"
#include "scanners/visual_basic.hpp"
#include "simd/instruction_set_registry.hpp"

#if CORVALE_X86_SKIPPERS && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define CORVALE_CAN_READ_STATE_IN_USE 1
#else
#define CORVALE_CAN_READ_STATE_IN_USE 0
#endif

namespace {

using namespace corvale;

#if CORVALE_CAN_READ_STATE_IN_USE

// XGETBV with ECX = 1 reports which register state components are in use;
// bit 2 is the upper halves of the YMM registers, bit 6 the upper halves of
// the ZMM registers 0 to 15 (the ones a legacy SSE instruction also writes). A processor may report a
// component in use that is not (an emulator may report all of them), so the
// test first checks that the bit clears at all.
constexpr std::uint64_t upper_halves = 1U << 2 | 1U << 6;

bool can_read_state_in_use()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(0x0D, 1, &eax, &ebx, &ecx, &edx) != 0 && (eax & (1U << 2)) != 0;
}

std::uint64_t state_in_use()
{
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (std::uint64_t{high} << 32) | low;
}

__attribute__((target("avx"))) void clear_upper_halves() { _mm256_zeroupper(); }

bool reports_upper_halves_clear()
{
    clear_upper_halves();
    return (state_in_use() & upper_halves) == 0;
}

// Long enough for several vector groups, with a match of every kind.
std::u16string sample_text()
{
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"Sub Work(ByVal a As Long) ' a comment\nint f(int a) { return a + \"}\"; }\nEnd Sub\n";
    return text;
}

class VectorState : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!supports(instruction_set::avx2)) GTEST_SKIP() << "no AVX2 here";
        if (!can_read_state_in_use() || !reports_upper_halves_clear())
            GTEST_SKIP() << "the processor does not report whether the upper halves are in use";
    }

    const std::u16string text = sample_text();
};

TEST_F(VectorState, ScansLeaveTheUpperHalvesClear)
{
    for (const instruction_set set : {instruction_set::avx2, instruction_set::avx2_bmi2, instruction_set::avx512}) {
        if (!supports(set)) continue;
        SCOPED_TRACE(name_of(set));
        result_list results;
        ASSERT_TRUE(visual_basic::walk_with(text.c_str(), results, set));
        EXPECT_EQ(state_in_use() & upper_halves, 0U) << "after the Visual Basic walk";

        results.clear();
        ASSERT_TRUE(c_family::walk_with(text.c_str(), results, set));
        EXPECT_EQ(state_in_use() & upper_halves, 0U) << "after the C-family walk";
    }
}

TEST_F(VectorState, ReplaceLeavesTheUpperHalvesClear)
{
    // A word that occurs, one that ends the text, and one that never does:
    // each search ends in a different way.
    const struct {
        const char* name;
        const char16_t* find;
    } cases[] = {{"occurs", u"a"}, {"ends the text", u"Sub\n"}, {"never occurs", u"absent"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit* output = replacement::replace_whole_words_with(text.c_str(), c.find, u"b", instruction_set::avx2);
        const std::uint64_t state = state_in_use();
        ASSERT_NE(output, nullptr);
        release(output);
        EXPECT_EQ(state & upper_halves, 0U);
    }
}

#else

TEST(VectorState, ScansLeaveTheUpperHalvesClear) { GTEST_SKIP() << "not an x86 build of GCC or Clang"; }

#endif

}  // namespace

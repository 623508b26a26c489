// SPDX-License-Identifier: MIT
#pragma once

// The function attributes that compile a function for one x86 instruction
// set, so that one build runs on any x86 processor and picks the widest set
// it has at run time (see instruction_sets.hpp), and the two attributes the
// group code needs besides.

#if defined(__GNUC__) || defined(__clang__)
#define CORVALE_TARGET_SSE2 __attribute__((target("sse2")))
#define CORVALE_TARGET_AVX2 __attribute__((target("avx2,bmi,popcnt,pclmul")))
#define CORVALE_TARGET_AVX2_BMI2 __attribute__((target("avx2,bmi,bmi2,popcnt,pclmul")))
#define CORVALE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx2,bmi,bmi2,popcnt,pclmul")))
// Whole aligned blocks are read, also the units of the last block after the
// NUL (and of the first block before the text); the masks drop them before
// any decision. Such a block never crosses a page, so the reads are safe, but
// AddressSanitizer would flag them, and ThreadSanitizer too when the units past
// the NUL belong to a block freed earlier.
#define CORVALE_READS_WHOLE_BLOCKS __attribute__((no_sanitize("address", "thread")))
// For a walk compiled for one instruction set: its skipper's classification
// is inlined into it, so that nothing is called per group.
#define CORVALE_WHOLE_WALK __attribute__((flatten))
#else
#define CORVALE_TARGET_SSE2
#define CORVALE_TARGET_AVX2
#define CORVALE_TARGET_AVX2_BMI2
#define CORVALE_TARGET_AVX512
#if defined(_MSC_VER) && _MSC_VER >= 1929  // AddressSanitizer came with Visual Studio 2019 16.9
#define CORVALE_READS_WHOLE_BLOCKS __declspec(no_sanitize_address)
#else
#define CORVALE_READS_WHOLE_BLOCKS
#endif
#define CORVALE_WHOLE_WALK
#endif

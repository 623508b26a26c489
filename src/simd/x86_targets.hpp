// SPDX-License-Identifier: MIT
#pragma once

// The function attributes that compile a function for one x86 instruction
// set, so that one build runs on any x86 processor and picks the widest set
// it has at run time (see instruction_sets.hpp), and the two attributes the
// group code needs besides (walk_attributes.hpp).

#include "simd/walk_attributes.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define CORVALE_TARGET_SSE2 __attribute__((target("sse2")))
#define CORVALE_TARGET_AVX2 __attribute__((target("avx2,bmi,popcnt,pclmul")))
#define CORVALE_TARGET_AVX2_BMI2 __attribute__((target("avx2,bmi,bmi2,popcnt,pclmul")))
#define CORVALE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx2,bmi,bmi2,popcnt,pclmul")))
#else
#define CORVALE_TARGET_SSE2
#define CORVALE_TARGET_AVX2
#define CORVALE_TARGET_AVX2_BMI2
#define CORVALE_TARGET_AVX512
#endif

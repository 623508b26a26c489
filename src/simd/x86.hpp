// SPDX-License-Identifier: MIT
#pragma once

// Every x86 instruction set a build carries: each set's vector operations and
// its classification of groups, a file per set.

#include "simd/avx2.hpp"
#include "simd/avx512.hpp"
#include "simd/sse2.hpp"

// SPDX-License-Identifier: MIT
#pragma once

// The two attributes the group code of every native set (x86, NEON) needs.

#if defined(__GNUC__) || defined(__clang__)
// Whole aligned blocks are read, also the units of the last block after the
// NUL (and of the first block before the text); the masks drop them before
// any decision. Such a block never crosses a page, so the reads are safe, but
// AddressSanitizer would flag them, and ThreadSanitizer too when the units past
// the NUL belong to a block freed earlier.
#define CORVALE_READS_WHOLE_BLOCKS __attribute__((no_sanitize("address", "thread")))
// For a walk compiled for one instruction set: its skipper's classification
// is inlined into it, so that nothing is called per group. Its start on a
// cache line, so that its loops keep their place in the lines whatever code
// lies before it: moved by 16 bytes, the SSE2 walk of parse_vb ran 2% slower.
#define CORVALE_WHOLE_WALK __attribute__((flatten, aligned(64)))
#else
#if defined(_MSC_VER) && _MSC_VER >= 1929  // AddressSanitizer came with Visual Studio 2019 16.9
#define CORVALE_READS_WHOLE_BLOCKS __declspec(no_sanitize_address)
#else
#define CORVALE_READS_WHOLE_BLOCKS
#endif
#define CORVALE_WHOLE_WALK
#endif

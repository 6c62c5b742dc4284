// Full unrolling of short fixed loops over vector registers, so arrays of
// vectors stay in registers at every optimisation level (-O2 leaves such
// loops rolled and the arrays in memory).
#pragma once

#define MORVIK_UNROLL_PRAGMA(x) _Pragma(#x)
// Put before a loop of at most n iterations.
#define MORVIK_UNROLL(n) MORVIK_UNROLL_PRAGMA(GCC unroll n)

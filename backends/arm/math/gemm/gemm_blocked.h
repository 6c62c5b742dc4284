// Matrix products on channel-blocked operands, the per-position products of
// the Winograd convolutions. With a block width L (4 float, 8 int16), M and
// K multiples of L:
//
//   A (M x K, packed weights)   A(m, k) at (m / L) * L * K + k * L + m % L
//   B (K x N, blocked input)    B(k, n) at (k / L) * L * N + n * L + k % L
//   R (M x N, blocked result)   R(m, n) at (m / L) * L * N + n * L + m % L
//
// B and R are c4 / c8 planes of N pixels (conv/block_layout.h). Every element
// of R is overwritten and R is never read. No workspace, no threads, no
// allocation: callers run them inside their own parallel regions.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {

// R = A x B in float. Each element starts with the product of k = 0 and
// adds k = 1 .. K - 1 in order with fused multiply-adds.
void sgemm_prepack_c4(int M, int N, int K, const float* A, const float* B, float* R);

// R = multiplier x (A x B): int16 products widened and summed in int32,
// then multiplied in int32, wrapping, never saturating.
void gemm_prepack_c8_int16(int M, int N, int K, const int16_t* A, const int16_t* B, int32_t* R,
                           int multiplier);

}  // namespace zent
}  // namespace morvik

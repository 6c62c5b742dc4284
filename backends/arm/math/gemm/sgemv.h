// fp32 matrix-vector product on the caller's dense row-major arrays:
//
//   y[i] = act(bias[i] + sum_j a(i, j) * x[j]) (+ beta * y_old[i])
//
// with a(i, j) = A[i * N + j] (plain, M rows of N) or A[j * M + i]
// (transposed, N rows of M). bias is read only when is_bias; y_old only when
// |beta| > 1e-8. Nothing is packed and the workspace is not used.
//
// Plain form: blocks of 8 rows in one parallel loop, then the M mod 8 other
// rows one per iteration in a second one. Every row is summed in chunks of 8
// columns into a four-lane accumulator (lane 0 starts at the bias), first
// half then second half of each chunk, the lanes added as (0 + 1) + (2 + 3),
// then the N mod 8 tail columns one by one. The Cortex-A35 variant uses
// chunks of 4 and two lanes; the Cortex-A53 variant only schedules its loads
// differently.
//
// Transposed form: the N rows of A are cut into bands (a multiple of 4 rows,
// at most one band per thread, see sgemv_trans_bands), each band summed into
// its own partial row, the partial rows added in a tree, then the epilogue on
// the calling thread. Rows past N read as a zero row: A is never read past
// its end.
#pragma once

#include "backends/arm/math/activation/fused_activation.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// Fuses relu, relu6, leaky_relu and hard_swish; another activation with
// has_active is fatal. Returns true.
bool sgemv(const float* A, const float* x, float* y, bool transA, int M, int N, bool is_bias,
           const float* bias, float beta, const FusedActivation& act,
           Context<TargetType::kARM>* ctx);

// The plain form, one entry per activation. The ones taking ctx have
// Cortex-A53 or A35 variants, chosen by the calling thread's arch code.
void sgemv_none(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                const float* bias, float beta, Context<TargetType::kARM>* ctx);
void sgemv_relu(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                const float* bias, float beta, Context<TargetType::kARM>* ctx);
void sgemv_relu6(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                 const float* bias, float beta, float clip);
void sgemv_leaky_relu(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                      const float* bias, float beta, float alpha);
void sgemv_hard_swish(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                      const float* bias, float beta, float scale, float offset, float threshold,
                      Context<TargetType::kARM>* ctx);

// The transposed form; has_act is act.has_active.
void sgemv_trans(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                 const float* bias, bool has_act, float beta, const FusedActivation& act,
                 Context<TargetType::kARM>* ctx);

// Bands of the transposed form for N >= 1 rows and `threads` threads:
// nt = min(threads, (N + 3) / 4), blk = N / nt rounded up to a multiple of 4
// (at least 4), nb = ceil(N / blk).
struct SgemvBands {
  int blk;
  int nb;
};
SgemvBands sgemv_trans_bands(int N, int threads);

}  // namespace zent
}  // namespace morvik

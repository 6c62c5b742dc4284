// fp32 GEMM on a prepacked left-hand matrix.
//
// Packed-A format (the layout kernels store for their weights): rows
// [m0, mmax) and columns [k0, kmax) of A, K = kmax - k0, are cut into blocks
// of hblock rows (4 when mmax <= 4, else 8). Block b occupies hblock * K
// floats from offset b * hblock * K; inside it, k runs outermost and element
// (row r of the block, k) is at hblock * k + r. Values are alpha * A (copied
// unscaled when |alpha - 1| <= 1e-8); rows at or beyond mmax hold 0.
//
// sgemm_prepack computes C = act(A * op(B) + bias + beta * C) with A in that
// format (hblock 4 when M <= 4, else 8) and B plain (K x N) or transposed
// (N x K). It packs column ranges of B, sized for the last-level cache, into
// the calling thread's workspace and splits the row blocks of A over the
// OpenMP threads. The workspace must hold llc_size bytes; data the caller
// keeps in it starts at byte llc_size and is never touched.
#pragma once

#include <cstdint>

#include "backends/arm/math/activation/fused_activation.h"
#include "core/context.h"
#include "core/tensor.h"

namespace morvik {
namespace zent {

// Rows per block of the packed-A format for a row range ending at mmax.
inline int sgemm_hblock(int mmax) { return mmax <= 4 ? 4 : 8; }

// Floats that prepack_a writes for rows [m0, mmax) and K columns.
inline int64_t sgemm_packed_a_size(int m0, int mmax, int K) {
  const int h = sgemm_hblock(mmax);
  return static_cast<int64_t>((mmax - m0 + h - 1) / h) * h * K;
}

// Floats between the starts of two groups packed by prepack_a_tensor:
// round_up(round_up(m, hblock) * k, 16), hblock 4 when m < 5, else 8.
inline int64_t sgemm_packed_group_size(int m, int k) {
  const int h = sgemm_hblock(m);
  const int64_t rows = (static_cast<int64_t>(m) + h - 1) / h * h;
  return (rows * k + 15) / 16 * 16;
}

// Packs rows [m0, mmax) and columns [k0, kmax) of A, scaled by alpha, into
// out (sgemm_packed_a_size floats). A(m, k) is in[m * ldin + k], or
// in[k * ldin + m] when is_trans. Forks OpenMP threads.
void prepack_a(float* out, const float* in, float alpha, int ldin, int m0, int mmax, int k0,
               int kmax, bool is_trans, Context<TargetType::kARM>* ctx);

// Packs `group` matrices of m x k (k x m when is_trans) held one after
// another in tin into tout, group g at float offset g * group_size with
// group_size = round_up(round_up(m, hblock) * k, 16) and hblock 4 when m < 5,
// else 8. tout is resized to {group * group_size} when it holds fewer
// elements; the floats between two groups are left as they are.
void prepack_a_tensor(TensorZent* tout, const TensorZent& tin, float alpha, int m, int k,
                      int group, bool is_trans, Context<TargetType::kARM>* ctx);

// C = act(A_packed * op(B) + bias + beta * C). bias (when is_bias) holds one
// float per row of C; C is M x N with row stride ldc; beta is used only when
// |beta| > 1e-8. act fuses relu, relu6, leaky_relu and hard_swish; any other
// activation is ignored.
void sgemm_prepack(bool is_transB, int M, int N, int K, const float* A_packed, const float* B,
                   int ldb, float beta, float* C, int ldc, const float* bias, bool is_bias,
                   const FusedActivation& act, Context<TargetType::kARM>* ctx);

// The four paths of sgemm_prepack, chosen by M and the thread's arch code.
void sgemm_prepack_4x8(bool is_transB, int M, int N, int K, const float* A_packed,
                       const float* B, int ldb, float beta, float* C, int ldc, const float* bias,
                       bool is_bias, const FusedActivation& act, Context<TargetType::kARM>* ctx);
void sgemm_prepack_8x12(bool is_transB, int M, int N, int K, const float* A_packed,
                        const float* B, int ldb, float beta, float* C, int ldc, const float* bias,
                        bool is_bias, const FusedActivation& act, Context<TargetType::kARM>* ctx);
void sgemm_prepack_8x12_a53(bool is_transB, int M, int N, int K, const float* A_packed,
                            const float* B, int ldb, float beta, float* C, int ldc,
                            const float* bias, bool is_bias, const FusedActivation& act,
                            Context<TargetType::kARM>* ctx);
void sgemm_prepack_8x6_a35(bool is_transB, int M, int N, int K, const float* A_packed,
                           const float* B, int ldb, float beta, float* C, int ldc,
                           const float* bias, bool is_bias, const FusedActivation& act,
                           Context<TargetType::kARM>* ctx);

// Column-range width for a path with `rows` rows and `nb` columns per tile
// and a cache budget in bytes. The steps are kept for inspection; x_num and
// xb2 are 0 when xb1 is 0. A budget of at most rows * K gives xb0 = 0.
struct SgemmBlocking {
  int xb0;
  int xb1;
  int x_num;
  int xb2;
  int x_block;
};
SgemmBlocking sgemm_blocking(int64_t budget, int rows, int nb, int K, int N);

// Column chunks per row block in one column range of `tiles` tiles on a
// team of `threads`: 1 on one thread or with at least 8 row blocks per
// thread, else enough chunks (at most `tiles`) for 8 units per thread.
// Chunks are whole tiles, so every value is summed as without them.
int sgemm_column_chunks(int row_blocks, int tiles, int threads);

// How a team of `threads` packs the B panel of one column range of `tiles`
// tiles (NB columns each) and K rows, given `room` bytes of workspace.
// kOwnChunks (fewer than 8 row blocks per thread, at least 4 tiles per
// thread, room for a chunk per thread): the range is cut into `chunks`
// column chunks of whole tiles, claimed as OwnedUnits; the claiming thread
// packs the chunk into its own panel, floats_per_thread floats (a multiple
// of 16) after the previous thread's, and runs every row block on it.
// kShared: the team packs one panel, then the units (row block x one of
// `chunks` column chunks, sgemm_column_chunks) are claimed as OwnedUnits.
// The panels hold the same values either way.
struct SgemmPanelPlan {
  enum Kind { kShared, kOwnChunks };
  Kind kind;
  int chunks;
  int64_t floats_per_thread;
};
SgemmPanelPlan sgemm_panel_plan(int row_blocks, int tiles, int nb, int K, int threads,
                                int64_t room);

// The cache budget of the paths: llc_size, and 9/10 of it on the A53 path.
int64_t sgemm_budget(int64_t llc_size, bool a53);

// B panel packers: rows [k0, kmax) and columns [nstart, nmax) of B, where
// B(k, n) is in[k * ldin + n] (plain) or in[n * ldin + k] (_trans).
// Zero-padded panels (NB 8 and 6): block j of NB columns at j * NB * K,
// element (k, c) at NB * k + c, columns at or beyond nmax stored as 0.
// Tail-split panel (12): full 12-column blocks, then 4-column blocks, then
// single columns of K floats, contiguous and unpadded (W * K floats).
// The plain packers fork OpenMP threads over k rows; the transposed ones run
// on the calling thread.
void pack_b_8(float* out, const float* in, int ldin, int k0, int kmax, int nstart, int nmax);
void pack_b_8_trans(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                    int nmax);
void pack_b_12(float* out, const float* in, int ldin, int k0, int kmax, int nstart, int nmax);
void pack_b_12_trans(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                     int nmax);
void pack_b_6(float* out, const float* in, int ldin, int k0, int kmax, int nstart, int nmax);
void pack_b_6_trans(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                    int nmax);

}  // namespace zent
}  // namespace morvik

// Tile kernels of sgemm_prepack: one call computes one row block of packed A
// against one B panel, bias, beta term and activation included, and stores
// the finished values into C. Rows of the block at or beyond M go to scratch
// rows on the kernel's stack.
#pragma once

#include <cstdint>
#include <cstring>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {

struct SgemmTileArgs {
  const float* a;      // the row block of packed A: R * K floats
  const float* panel;  // the B panel, read tile after tile from its start
  float* c;            // C at the block's first row and the panel's first column
  int ldc;
  int rows;     // rows of the block below M, 1 to R
  int K;
  int bblocks;  // column tiles of the panel
  int remain;   // width of the last one, 1 to NB
  const float* bias;  // bias of the block's first row, or null
  float beta;
  bool has_beta;
  ActVectors act;
};

// Runs the column tiles of a zero-padded panel of NB columns for one row
// block of R rows: full tiles are stored straight into C, the last one, when
// narrower, is computed in a local R x NB buffer (holding the valid columns of
// C for the beta term) and its valid columns copied back. Rows at or beyond
// t.rows go to scratch[r]. tile(a, b, K, rows, brow, has_beta, vbeta, act)
// computes one tile into the R row pointers.
template <int R, int NB, typename Tile>
inline void RunPaddedPanel(const SgemmTileArgs& t, float* const* scratch, Tile tile) {
  float local[R][NB];
  float brow[R];
  for (int r = 0; r < R; ++r) brow[r] = t.bias != nullptr && r < t.rows ? t.bias[r] : 0.f;
  const float32x4_t vbeta = vdupq_n_f32(t.beta);
  const float* b = t.panel;
  float* o[R];
  float* crow[R];
  for (int j = 0; j < t.bblocks; ++j, b += static_cast<int64_t>(NB) * t.K) {
    const int width = j + 1 == t.bblocks ? t.remain : NB;
    for (int r = 0; r < R; ++r) {
      crow[r] = r < t.rows ? t.c + static_cast<int64_t>(r) * t.ldc + NB * j : nullptr;
    }
    if (width == NB) {
      for (int r = 0; r < R; ++r) o[r] = r < t.rows ? crow[r] : scratch[r];
      tile(t.a, b, t.K, o, brow, t.has_beta, vbeta, t.act);
      continue;
    }
    std::memset(local, 0, sizeof(local));
    for (int r = 0; r < R; ++r) {
      if (r < t.rows && t.has_beta) std::memcpy(local[r], crow[r], sizeof(float) * width);
      o[r] = local[r];
    }
    tile(t.a, b, t.K, o, brow, t.has_beta, vbeta, t.act);
    for (int r = 0; r < t.rows; ++r) std::memcpy(crow[r], local[r], sizeof(float) * width);
  }
}

// The accumulators of one row of a 12-column tile: the row's bias, plus
// beta times the current C as one fused multiply-add when has_beta. Both
// helpers are always inlined: a call would clobber the caller's
// accumulators.
__attribute__((always_inline)) inline void InitRow12(float32x4_t& c0, float32x4_t& c1,
                                                     float32x4_t& c2, const float* o, float bias,
                                                     bool has_beta, float32x4_t vbeta) {
  c0 = c1 = c2 = vdupq_n_f32(bias);
  if (has_beta) {
    c0 = vfmaq_f32(c0, vbeta, vld1q_f32(o));
    c1 = vfmaq_f32(c1, vbeta, vld1q_f32(o + 4));
    c2 = vfmaq_f32(c2, vbeta, vld1q_f32(o + 8));
  }
}

// Applies the activation to one row's accumulators and stores them.
__attribute__((always_inline)) inline void StoreRow12(float32x4_t c0, float32x4_t c1,
                                                      float32x4_t c2, float* o,
                                                      const ActVectors& act) {
  vst1q_f32(o, ActVector(c0, act));
  vst1q_f32(o + 4, ActVector(c1, act));
  vst1q_f32(o + 8, ActVector(c2, act));
}

// 8 x 12 tiles on a tail-split panel, 4 (8x12) or 2 (A53) k steps per pass;
// the A55 form runs its full tiles through sgemm_full_8x12_a55.
void sgemm_tile_8x12(const SgemmTileArgs& args);
void sgemm_tile_8x12_a53(const SgemmTileArgs& args);
void sgemm_tile_8x12_a55(const SgemmTileArgs& args);
// One full 8 x 12 tile with 8 k steps per pass, scheduled for an in-order
// core with one load pipe: `a` points at the row block (8 floats per k), `b`
// at the tile's 12 * K floats, o at the 8 output rows.
void sgemm_full_8x12_a55(const float* a, const float* b, int K, float* const* o,
                         const float* brow, bool has_beta, float32x4_t vbeta,
                         const ActVectors& act);
// 4 x 8 tiles on a zero-padded panel of 8 columns.
void sgemm_tile_4x8(const SgemmTileArgs& args);
// 8 x 6 tiles on a zero-padded panel of 6 columns, 2 k steps per pass.
void sgemm_tile_8x6_a35(const SgemmTileArgs& args);

// The B packers for use by every thread of an enclosing parallel region:
// the plain ones share the k rows out, the transposed ones run on one
// thread. Each ends with a barrier.
void pack_b_8_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                      int nmax);
void pack_b_6_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                      int nmax);
void pack_b_12_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                       int nmax);
void pack_b_8_trans_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                            int nmax);
void pack_b_6_trans_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                            int nmax);
void pack_b_12_trans_in_team(float* out, const float* in, int ldin, int k0, int kmax,
                             int nstart, int nmax);

// The plain B packers for one thread alone (inside a team: a thread packing
// a panel of its own), no barrier; the transposed ones of packed_sgemm.h
// already run on the calling thread.
void pack_b_8_alone(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                    int nmax);
void pack_b_6_alone(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                    int nmax);
void pack_b_12_alone(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                     int nmax);

}  // namespace zent
}  // namespace morvik

// Tile kernels of sgemm_prepack: one call computes one row block of packed A
// against one B panel, bias, beta term and activation included, and stores
// the finished values into C. Rows of the block at or beyond M go to scratch
// rows on the kernel's stack.
#pragma once

#include "backends/arm/math/fused_activation.h"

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

// 8 x 12 tiles on a tail-split panel, 4 (8x12) or 2 (A53) k steps per pass.
void sgemm_tile_8x12(const SgemmTileArgs& args);
void sgemm_tile_8x12_a53(const SgemmTileArgs& args);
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

}  // namespace zent
}  // namespace morvik

// The int8 packed-A format, in the layout of the instruction family that
// DeviceInfo::has_int8_dot_support chooses (K_round = K rounded up to 4, k-group g =
// depth 4g..4g+3):
//
//   dot product, 8-row blocks b at byte 8 * K_round * b; per k-group 32
//   bytes: row r's four values at 4r.
//   widening, 4-row blocks at byte 4 * K_round * b; per k-group 16 bytes:
//   the (4g, 4g+1) pair of rows 0..3, then their (4g+2, 4g+3) pair.
//
// Rows past the range and depth past K are 0. A(m, k) is in[m * ldin + k],
// or in[k * ldin + m] when is_trans. Kernels keep packed weights for the
// life of the process: the family does not change.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "core/tensor.h"

namespace morvik {
namespace zent {

// Rows per packed-A block of a family: 8 for the dot product, 4 widening.
inline int int8_row_block(bool dot) { return dot ? 8 : 4; }

// Bytes of rows [0, m) and depth [0, k) packed with `row_block` rows.
inline int64_t int8_packed_a_size(int m, int k, int row_block) {
  return (static_cast<int64_t>(m) + row_block - 1) / row_block * row_block *
         ((static_cast<int64_t>(k) + 3) / 4 * 4);
}

// Packs rows [m0, mmax) and depth [k0, kmax) into out in the current
// family's layout (int8_packed_a_size(mmax - m0, kmax - k0, row block)
// bytes). Forks OpenMP threads.
void prepack_a_int8(int8_t* out, const int8_t* in, int ldin, int m0, int mmax, int k0, int kmax,
                    bool is_trans, Context<TargetType::kARM>* ctx);
// The two layouts on their own.
void prepack_a_int8_dot(int8_t* out, const int8_t* in, int ldin, int m0, int mmax, int k0,
                        int kmax, bool is_trans);
void prepack_a_int8_plain(int8_t* out, const int8_t* in, int ldin, int m0, int mmax, int k0,
                          int kmax, bool is_trans);

// Packs `group` matrices of m x k int8 values (k x m when is_trans) held
// back to back in tin into slots of gsize = round_up(int8_packed_a_size(m,
// k, row block), 16) bytes: group i at byte i * gsize of tout. tout becomes
// {1, 1, 1, gsize * group} when it holds fewer elements (else keeps its
// shape) and its precision names none; bytes between a group's matrix and
// the end of its slot are not written.
void prepack_a_int8_tensor(TensorZent* tout, const TensorZent& tin, int m, int k, int group,
                           bool is_trans, Context<TargetType::kARM>* ctx);

}  // namespace zent
}  // namespace morvik

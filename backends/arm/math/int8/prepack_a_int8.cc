/*
 * Packs ranges of A into fixed-size row blocks, padded with zeros, in the layout of the device's
 * instruction family. The tensor routine sizes the output and hands each group to prepack_a_int8,
 * which picks one of the two layout routines. Both ask DeviceInfo the same question, so slot size
 * and layout agree. Each layout routine has one path for contiguous rows and one for transposed
 * input, and its threads write separate blocks.
 */
#include "backends/arm/math/int8/prepack_a_int8.h"

#include <algorithm>
#include <vector>

#include "backends/arm/math/int8/int8_pack_steps.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {

using int8_pack::RoundUp;

void prepack_a_int8_dot(int8_t* out, const int8_t* in, int ldin, int m0, int mmax, int k0,
                        int kmax, bool is_trans) {
  const int m_len = mmax - m0;
  const int k_len = kmax - k0;
  if (m_len <= 0) return;
  const int k_round = RoundUp(k_len > 0 ? k_len : 0, 4);
  const int blocks = (m_len + 7) / 8;
  const int64_t block_bytes = 8 * static_cast<int64_t>(k_round);
  if (!is_trans) {
    // Stands in for the rows past m_len in the last block: with m_len = 10, block 1 takes rows 8
    // and 9 from A and six rows from here. The threads only read it.
    const std::vector<int8_t> zero(static_cast<size_t>(k_round) + 16, 0);
#pragma omp parallel for schedule(static)
    for (int b = 0; b < blocks; ++b) {
      const int8_t* items[8];
      for (int j = 0; j < 8; ++j) {
        const int row = 8 * b + j;
        items[j] = row < m_len ? in + static_cast<int64_t>(m0 + row) * ldin + k0 : zero.data();
      }
      int8_pack::PackWordsFromItems(out + b * block_bytes, items, 8, k_len);
    }
    return;
  }
  static const int8_t kZero[16] = {0};
  const int groups = k_round / 4;
#pragma omp parallel for schedule(static)
  for (int b = 0; b < blocks; ++b) {
    const int real = std::min(8, m_len - 8 * b);
    for (int g = 0; g < groups; ++g) {
      const int8_t* rows[4];
      for (int t = 0; t < 4; ++t) {
        const int d = 4 * g + t;
        rows[t] = d < k_len ? in + static_cast<int64_t>(k0 + d) * ldin + m0 + 8 * b : kZero;
      }
      int8_pack::WordsGroupFromDepth(out + b * block_bytes + 32 * g, rows, real, 8);
    }
  }
}

void prepack_a_int8_plain(int8_t* out, const int8_t* in, int ldin, int m0, int mmax, int k0,
                          int kmax, bool is_trans) {
  const int m_len = mmax - m0;
  const int k_len = kmax - k0;
  if (m_len <= 0) return;
  const int k_round = RoundUp(k_len > 0 ? k_len : 0, 4);
  const int blocks = (m_len + 3) / 4;
  const int64_t block_bytes = 4 * static_cast<int64_t>(k_round);
  if (!is_trans) {
    const std::vector<int8_t> zero(static_cast<size_t>(k_round) + 16, 0);
#pragma omp parallel for schedule(static)
    for (int b = 0; b < blocks; ++b) {
      const int8_t* items[4];
      for (int i = 0; i < 4; ++i) {
        const int row = 4 * b + i;
        items[i] = row < m_len ? in + static_cast<int64_t>(m0 + row) * ldin + k0 : zero.data();
      }
      int8_pack::PackPairsFromItems(out + b * block_bytes, items, k_len, 16);
    }
    return;
  }
  static const int8_t kZero[16] = {0};
  const int groups = k_round / 4;
  // Four blocks (16 rows of A) per step while they are all real.
  const int quads = (blocks + 3) / 4;
#pragma omp parallel for schedule(static)
  for (int q = 0; q < quads; ++q) {
    const int row0 = 16 * q;
    const int real = std::min(16, m_len - row0);
    for (int g = 0; g < groups; ++g) {
      const int8_t* rows[4];
      for (int t = 0; t < 4; ++t) {
        const int d = 4 * g + t;
        rows[t] = d < k_len ? in + static_cast<int64_t>(k0 + d) * ldin + m0 + row0 : kZero;
      }
      // Block 4 * q comes first and the next three follow block_bytes apart, hence the stride
      // passed below. With k_round = 8, block_bytes is 32, so q = 1 and g = 1 write at bytes 144,
      // 176, 208 and 240.
      int8_t* dst = out + 4 * q * block_bytes + 16 * g;
      if (real == 16) {
        int8_pack::PairsGroup16FromDepth(dst, rows, static_cast<int>(block_bytes));
        continue;
      }
      // Stops at the last block with a real row, where the packed size ends: m_len = 22 leaves
      // real = 6 for q = 1, so two blocks are written, with 4 and 2 real rows.
      for (int i = 0; 4 * i < real; ++i) {
        const int8_t* sub[4];
        for (int t = 0; t < 4; ++t) sub[t] = rows[t] == kZero ? kZero : rows[t] + 4 * i;
        int8_pack::PairsGroupFromDepth(dst + i * block_bytes, sub, std::min(4, real - 4 * i));
      }
    }
  }
}

void prepack_a_int8(int8_t* out, const int8_t* in, int ldin, int m0, int mmax, int k0, int kmax,
                    bool is_trans, Context<TargetType::kARM>* ctx) {
  if (DeviceInfo::Global().has_int8_dot_support()) {
    prepack_a_int8_dot(out, in, ldin, m0, mmax, k0, kmax, is_trans);
  } else {
    prepack_a_int8_plain(out, in, ldin, m0, mmax, k0, kmax, is_trans);
  }
}

void prepack_a_int8_tensor(TensorZent* tout, const TensorZent& tin, int m, int k, int group,
                           bool is_trans, Context<TargetType::kARM>* ctx) {
  const int row_block = int8_row_block(DeviceInfo::Global().has_int8_dot_support());
  // Blocks of 4 or 8 rows by a depth rounded to 4 already give a multiple of 16, so the rounding
  // changes nothing: m = 3, k = 5 takes 32 bytes with 4-row blocks and 64 with 8-row blocks.
  const int64_t gsize = (int8_packed_a_size(m, k, row_block) + 15) / 16 * 16;
  if (tout->numel() < gsize * group) tout->Resize({1, 1, 1, gsize * group});
  const int8_t* src = tin.data<int8_t>();
  for (int i = 0; i < group; ++i) {
    int8_t* data = tout->mutable_data<int8_t>();
    tout->set_precision(PrecisionType::kUnk);
    // Source groups lie m * k bytes apart without padding, while output slots lie gsize apart.
    // ldin is the length of a stored row: for m = 4, k = 6 it is 6, or 4 when is_trans.
    prepack_a_int8(data + i * gsize, src + static_cast<int64_t>(i) * m * k, is_trans ? m : k, 0, m,
                   0, k, is_trans, ctx);
  }
}

}  // namespace zent
}  // namespace morvik

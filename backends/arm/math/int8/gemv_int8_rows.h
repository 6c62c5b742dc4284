// The row paths of gemv_int8, written once for the two units that build
// them (the widening one and the dot-product one): `Step` adds one 16-byte
// chunk of a row times x into four int32 lanes. Internal to each unit.
#pragma once

#include <cstdint>
#include <cstring>

#include "backends/arm/math/int8/call_scratch.h"
#include "backends/arm/math/int8/int8_output_stage.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// The first row whose last 16-byte chunk would pass the end of A (M x N):
// it and the rows after it are read from padded copies.
inline int FirstPaddedRow(int M, int N, int64_t n16) {
  if (n16 == 0) return M;
  const int64_t end = static_cast<int64_t>(M) * N;
  if (end < n16) return 0;
  const int64_t first = (end - n16) / N + 1;
  return first < M ? static_cast<int>(first) : M;
}

template <typename T>
inline void StoreGemv8(T* dst, int real, const int32x4_t s[2], const float* sc, const float* bi,
                       const ActVectors& act) {
  const RowFactors f0{vld1q_f32(sc), vld1q_f32(bi)};
  const RowFactors f1{vld1q_f32(sc + 4), vld1q_f32(bi + 4)};
  T tmp[8];
  T* out = real == 8 ? dst : tmp;
  StoreOut(out, &s[0], 1, f0, act);
  StoreOut(out + 4, &s[1], 1, f1, act);
  if (real < 8) std::memcpy(dst, tmp, sizeof(T) * static_cast<size_t>(real));
}

template <typename T, typename Step>
void GemvRows(const int8_t* A, const int8_t* x, T* y, int M, int N, const float* scale,
              bool is_bias, const float* bias, const ActCode& code,
              Context<TargetType::kARM>* ctx, Step step) {
  if (M <= 0) return;
  const int chunks = (N + 15) / 16;
  const int64_t n16 = 16 * static_cast<int64_t>(chunks);
  const int first_padded = FirstPaddedRow(M, N, n16);
  // Zero row, x, then the padded rows.
  const CallScratch scratch((2 + M - first_padded) * n16, ctx);
  scratch.Clear();
  int8_t* zero = scratch.data();
  int8_t* xs = zero + n16;
  int8_t* padded = xs + n16;
  if (N > 0) {
    std::memcpy(xs, x, static_cast<size_t>(N));
    for (int i = first_padded; i < M; ++i) {
      std::memcpy(padded + (i - first_padded) * n16, A + static_cast<int64_t>(i) * N,
                  static_cast<size_t>(N));
    }
  }
  const ActVectors act = MakeActVectors(code);
  const int blocks = (M + 7) / 8;
#pragma omp parallel for schedule(static)
  for (int blk = 0; blk < blocks; ++blk) {
    const int row0 = 8 * blk;
    const int real = M - row0 < 8 ? M - row0 : 8;
    const int8_t* rows[8];
    float sc[8] = {0.f};
    float bi[8] = {0.f};
    for (int r = 0; r < 8; ++r) {
      const int i = row0 + r;
      if (r >= real) {
        rows[r] = zero;
        continue;
      }
      rows[r] = i < first_padded ? A + static_cast<int64_t>(i) * N
                                 : padded + (i - first_padded) * n16;
      sc[r] = scale[i];
      if (is_bias) bi[r] = bias[i];
    }
    int32x4_t acc[8];
    for (int r = 0; r < 8; ++r) acc[r] = vdupq_n_s32(0);
    for (int c = 0; c < chunks; ++c) {
      const int8x16_t xv = vld1q_s8(xs + 16 * c);
      for (int r = 0; r < 8; ++r) acc[r] = step(acc[r], vld1q_s8(rows[r] + 16 * c), xv);
    }
    const int32x4_t s[2] = {vpaddq_s32(vpaddq_s32(acc[0], acc[1]), vpaddq_s32(acc[2], acc[3])),
                            vpaddq_s32(vpaddq_s32(acc[4], acc[5]), vpaddq_s32(acc[6], acc[7]))};
    StoreGemv8(y + row0, real, s, sc, bi, act);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// The output stage of the int8 products, for the units of the int8 GEMM and
// GEMV kernels: int32 sums to int32, float or int8 by the int8 output rule.
// Everything here is internal to the including unit, so a unit built with
// the dot-product instructions keeps its own copies.
#pragma once

#include <cstdint>
#include <cstring>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/int8/gemm_int8_kernels.h"
#include "backends/arm/math/int8/int8_output.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// The scale and bias of one output row, in every lane.
struct RowFactors {
  float32x4_t scale;
  float32x4_t bias;
};

inline float32x4_t OutValue(int32x4_t acc, const RowFactors& f, const ActVectors& act) {
  return ActVector(RequantValue(acc, f.scale, f.bias), act);
}

// The R rows of a GEMM row block from row0: their scale and bias (0 for
// rows at or beyond M, and the bias without is_bias) and their output rows
// at column x0 (null at or beyond M); the number of real rows.
template <typename T, int R>
inline int BlockRows(const Int8TileArgs<T>& p, int row0, RowFactors (&f)[R], T* (&out)[R]) {
  const int rows = p.M - row0 < R ? p.M - row0 : R;
  for (int r = 0; r < R; ++r) {
    const bool real = r < rows;
    f[r].scale = vdupq_n_f32(real && p.scale ? p.scale[row0 + r] : 0.f);
    f[r].bias = vdupq_n_f32(real && p.is_bias ? p.bias[row0 + r] : 0.f);
    out[r] = real ? p.C + static_cast<int64_t>(row0 + r) * p.N + p.x0 : nullptr;
  }
  return rows;
}

// n (1 to 4) vectors of one row's sums, stored at dst[0 .. 4n).
inline void StoreOut(int32_t* dst, const int32x4_t* acc, int n, const RowFactors&,
                     const ActVectors&) {
  for (int i = 0; i < n; ++i) vst1q_s32(dst + 4 * i, acc[i]);
}

inline void StoreOut(float* dst, const int32x4_t* acc, int n, const RowFactors& f,
                     const ActVectors& act) {
  for (int i = 0; i < n; ++i) vst1q_f32(dst + 4 * i, OutValue(acc[i], f, act));
}

inline void StoreOut(int8_t* dst, const int32x4_t* acc, int n, const RowFactors& f,
                     const ActVectors& act) {
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    vst1_s8(dst + 4 * i, Int8FromFloat(OutValue(acc[i], f, act), OutValue(acc[i + 1], f, act)));
  }
  if (i < n) StoreInt8x4(dst + 4 * i, OutValue(acc[i], f, act));
}

// The same for the first `cols` values only (through a local row).
template <typename T>
inline void StoreOutPart(T* dst, const int32x4_t* acc, int n, int cols, const RowFactors& f,
                         const ActVectors& act) {
  T tmp[16];
  StoreOut(tmp, acc, n, f, act);
  std::memcpy(dst, tmp, sizeof(T) * static_cast<size_t>(cols));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

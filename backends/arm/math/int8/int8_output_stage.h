// The output stage of the int8 products, for the units of the int8 GEMM and
// GEMV kernels: int32 sums to int32, float or int8 by the int8 output rule.
// Everything here is internal to the including unit, so a unit built with
// the dot-product instructions keeps its own copies.
#pragma once

#include <cstdint>
#include <cstring>

#include "backends/arm/math/fused_activation.h"
#include "backends/arm/math/int8_output.h"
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

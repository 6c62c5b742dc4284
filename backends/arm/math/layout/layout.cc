/*
 * Converts between the two layouts by transposing square tiles, with scalar loops for the edges
 * that do not fill a tile. Tile fixes the tile side and the register transpose per element type,
 * and both conversions take their block size from it. Images are handled one after another, with
 * the threads sharing the blocks inside each image.
 */
#include "backends/arm/math/layout/layout.h"

#include <cstdint>

#include "backends/arm/math/common/neon_transpose.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// A square tile of K x K elements: K rows of K read at src + k * src_stride,
// written transposed at dst + j * dst_stride.
template <typename T>
struct Tile;

// All four rows are loaded before the first store, and the strides are counted in elements, not
// bytes.
template <>
struct Tile<float> {
  static constexpr int K = 4;
  static void Move(const float* src, int64_t src_stride, float* dst, int64_t dst_stride) {
    float32x4_t v[4];
    for (int k = 0; k < 4; ++k) v[k] = vld1q_f32(src + k * src_stride);
    Transpose4x4(v);
    for (int j = 0; j < 4; ++j) vst1q_f32(dst + j * dst_stride, v[j]);
  }
};

template <>
struct Tile<int8_t> {
  static constexpr int K = 8;
  static void Move(const int8_t* src, int64_t src_stride, int8_t* dst, int64_t dst_stride) {
    int8x8_t v[8];
    for (int k = 0; k < 8; ++k) v[k] = vld1_s8(src + k * src_stride);
    Transpose8x8(v);
    for (int j = 0; j < 8; ++j) vst1_s8(dst + j * dst_stride, v[j]);
  }
};

}  // namespace

// Threads split the positions, so each writes its own run of K * ch output elements. For floats
// with ch 6 and size 10, two blocks cover positions 0 to 7: tiles move channels 0 to 3, the inner
// loop moves channels 4 and 5, and the last loop moves positions 8 and 9.
template <typename T>
void nchw2nhwc(int n, int ch, int size, const T* in, T* out) {
  constexpr int K = Tile<T>::K;
  const int64_t image = static_cast<int64_t>(ch) * size;
  const int blocks = size / K;
  for (int b = 0; b < n; ++b) {
    const T* src = in + b * image;
    T* dst = out + b * image;
#pragma omp parallel for schedule(static)
    for (int blk = 0; blk < blocks; ++blk) {
      const int64_t s = static_cast<int64_t>(blk) * K;
      int c = 0;
      for (; c + K <= ch; c += K) Tile<T>::Move(src + c * int64_t{size} + s, size, dst + s * ch + c, ch);
      for (; c < ch; ++c) {
        for (int j = 0; j < K; ++j) dst[(s + j) * ch + c] = src[c * int64_t{size} + s + j];
      }
    }
    for (int64_t s = static_cast<int64_t>(blocks) * K; s < size; ++s) {
      for (int c = 0; c < ch; ++c) dst[s * ch + c] = src[c * int64_t{size} + s];
    }
  }
}

// Here the split is by channel, because an output channel is one contiguous plane and blocks then
// never write to the same plane. The tile strides are exchanged accordingly: ch on the source
// side, size on the destination.
template <typename T>
void nhwc2nchw(int n, int ch, int size, const T* in, T* out) {
  constexpr int K = Tile<T>::K;
  const int64_t image = static_cast<int64_t>(ch) * size;
  const int blocks = ch / K;
  for (int b = 0; b < n; ++b) {
    const T* src = in + b * image;
    T* dst = out + b * image;
#pragma omp parallel for schedule(static)
    for (int blk = 0; blk < blocks; ++blk) {
      const int64_t c = static_cast<int64_t>(blk) * K;
      int64_t s = 0;
      for (; s + K <= size; s += K) Tile<T>::Move(src + s * ch + c, ch, dst + c * size + s, size);
      for (; s < size; ++s) {
        for (int j = 0; j < K; ++j) dst[(c + j) * size + s] = src[s * ch + c + j];
      }
    }
    for (int64_t c = static_cast<int64_t>(blocks) * K; c < ch; ++c) {
      for (int64_t s = 0; s < size; ++s) dst[c * size + s] = src[s * ch + c];
    }
  }
}

// The template bodies are visible only here, so another element type needs its own Tile
// specialization and instantiation lines, plus declarations in the header.
template void nchw2nhwc<float>(int, int, int, const float*, float*);
template void nchw2nhwc<int8_t>(int, int, int, const int8_t*, int8_t*);
template void nhwc2nchw<float>(int, int, int, const float*, float*);
template void nhwc2nchw<int8_t>(int, int, int, const int8_t*, int8_t*);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

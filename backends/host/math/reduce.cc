/*
 * Folds a byte tensor in NCHW order along one axis, two axes or its whole length. The single-axis
 * routines describe the tensor to one shared loop as outer blocks, the reduced extent and inner
 * elements, and the pair routines chain two of them through a temporary. The combiner F supplies
 * both the operation and the value stored for an empty axis.
 */
#include "backends/host/math/reduce.h"

#include <cstddef>
#include <vector>

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {

// dst[o * inner + i] = src[(o * size) * inner + i] combined with the further
// elements along k.
template <typename F>
void AlongAxis(const uint8_t* src, uint8_t* dst, int64_t outer, int64_t size, int64_t inner) {
  const F combine;
  for (int64_t o = 0; o < outer; ++o) {
    const uint8_t* block = src + o * size * inner;
    for (int64_t i = 0; i < inner; ++i) {
      // With size 0 there is no element to read, so the identity is stored. With size 1 the byte
      // is copied as it is, without passing through combine.
      uint8_t v = size > 0 ? block[i] : F::kIdentity;
      for (int64_t k = 1; k < size; ++k) v = combine(v, block[k * inner + i]);
      dst[o * inner + i] = v;
    }
  }
}

}  // namespace

template <typename F>
void reduce_n(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  AlongAxis<F>(src, dst, 1, n, c * h * w);
}
template <typename F>
void reduce_c(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  // For n=2, c=3, h=1, w=2 this is outer 2, size 3, inner 2: dst[2] combines src[6], src[8] and
  // src[10].
  AlongAxis<F>(src, dst, n, c, h * w);
}
template <typename F>
void reduce_h(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  AlongAxis<F>(src, dst, n * c, h, w);
}
template <typename F>
void reduce_w(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  AlongAxis<F>(src, dst, n * c * h, w, 1);
}

template <typename F>
void reduce_nc(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  // The temporary holds one c x h x w block, so the second call passes n as 1. If c is 0 the
  // temporary is empty and the second call still fills dst with the identity.
  std::vector<uint8_t> tmp(static_cast<size_t>(c * h * w));
  reduce_n<F>(src, tmp.data(), n, c, h, w);
  reduce_c<F>(tmp.data(), dst, 1, c, h, w);
}
template <typename F>
void reduce_ch(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  std::vector<uint8_t> tmp(static_cast<size_t>(n * h * w));
  reduce_c<F>(src, tmp.data(), n, c, h, w);
  reduce_h<F>(tmp.data(), dst, n, 1, h, w);
}
template <typename F>
void reduce_hw(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  // Once h is folded the layout is n x c x w, which the second call reads as a tensor of height 1.
  std::vector<uint8_t> tmp(static_cast<size_t>(n * c * w));
  reduce_h<F>(src, tmp.data(), n, c, h, w);
  reduce_w<F>(tmp.data(), dst, n, c, 1, w);
}

template <typename F>
void reduce_whole(const uint8_t* src, uint8_t* dst, int64_t count) {
  AlongAxis<F>(src, dst, 1, count, 1);
}

// The templates are defined in this source file, so a new combiner links only after it is
// instantiated here.
#define MORVIK_HOST_REDUCE_INSTANCES(F)                                                     \
  template void reduce_n<F>(const uint8_t*, uint8_t*, int64_t, int64_t, int64_t, int64_t);  \
  template void reduce_c<F>(const uint8_t*, uint8_t*, int64_t, int64_t, int64_t, int64_t);  \
  template void reduce_h<F>(const uint8_t*, uint8_t*, int64_t, int64_t, int64_t, int64_t);  \
  template void reduce_w<F>(const uint8_t*, uint8_t*, int64_t, int64_t, int64_t, int64_t);  \
  template void reduce_nc<F>(const uint8_t*, uint8_t*, int64_t, int64_t, int64_t, int64_t); \
  template void reduce_ch<F>(const uint8_t*, uint8_t*, int64_t, int64_t, int64_t, int64_t); \
  template void reduce_hw<F>(const uint8_t*, uint8_t*, int64_t, int64_t, int64_t, int64_t); \
  template void reduce_whole<F>(const uint8_t*, uint8_t*, int64_t);
MORVIK_HOST_REDUCE_INSTANCES(LogicalAnd)
MORVIK_HOST_REDUCE_INSTANCES(LogicalOr)
#undef MORVIK_HOST_REDUCE_INSTANCES

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik

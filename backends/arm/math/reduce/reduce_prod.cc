/*
 * Multiplies elements along one axis, two adjacent axes or the whole of an n x c x h x w input.
 * The single-axis routines translate their axis into outer x size x inner for ProdAlongAxis, and
 * the two-axis ones chain two of them through a temporary. Products start at 1, so an empty
 * reduced axis yields 1 instead of reading memory.
 */
#include "backends/arm/math/reduce/reduce_prod.h"

#include <cstddef>
#include <type_traits>
#include <vector>

#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// Floats use the plain product. Integers go through WrapMul, since a signed overflow in a plain *
// is undefined in C++.
template <typename T>
T Times(T element, T running) {
  if constexpr (std::is_floating_point<T>::value) {
    return element * running;
  } else {
    return arm_semantics::WrapMul(element, running);
  }
}

// dst[o * inner + i] = product over k < size of src[(o * size + k) * inner + i].
template <typename T>
void ProdAlongAxis(const T* src, T* dst, int64_t outer, int64_t size, int64_t inner) {
  for (int64_t o = 0; o < outer; ++o) {
    const T* block = src + o * size * inner;
    T* out = dst + o * inner;
    for (int64_t i = 0; i < inner; ++i) {
      // Starting at 1 lets the loop begin at k = 0 and covers size 0: {2, 3, 4} runs 1, 2, 6, 24.
      T running = T(1);
      for (int64_t k = 0; k < size; ++k) running = Times(block[k * inner + i], running);
      out[i] = running;
    }
  }
}

}  // namespace

// Axes before the reduced one multiply into outer, those after it into inner. For 2 x 3 x 4 x 5
// the triples are (1, 2, 60) for n, (2, 3, 20) for c, (6, 4, 5) for h and (24, 5, 1) for w.
template <typename T>
void reduce_prod_n(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  ProdAlongAxis(src, dst, 1, n, c * h * w);
}
template <typename T>
void reduce_prod_c(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  ProdAlongAxis(src, dst, n, c, h * w);
}
template <typename T>
void reduce_prod_h(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  ProdAlongAxis(src, dst, n * c, h, w);
}
template <typename T>
void reduce_prod_w(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  ProdAlongAxis(src, dst, n * c * h, w, 1);
}

// The temporary is a single c x h x w block, so the second step passes n as 1.
template <typename T>
void reduce_prod_nc(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  std::vector<T> tmp(static_cast<size_t>(c * h * w));
  reduce_prod_n(src, tmp.data(), n, c, h, w);
  reduce_prod_c(tmp.data(), dst, 1, c, h, w);
}
// Passes c as 1 in the second step because that axis is already folded; the original c would make
// the loop run past the n * h * w values of tmp.
template <typename T>
void reduce_prod_ch(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  std::vector<T> tmp(static_cast<size_t>(n * h * w));
  reduce_prod_c(src, tmp.data(), n, c, h, w);
  reduce_prod_h(tmp.data(), dst, n, 1, h, w);
}
// Likewise h is 1 in the second step. Columns are multiplied before rows, so a float result can
// round differently from reduce_prod_all over the same plane.
template <typename T>
void reduce_prod_hw(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  std::vector<T> tmp(static_cast<size_t>(n * c * w));
  reduce_prod_h(src, tmp.data(), n, c, h, w);
  reduce_prod_w(tmp.data(), dst, n, c, 1, w);
}

// Multiplies in storage order; a count of 0 returns 1 without touching src.
template <typename T>
T reduce_prod_all(const T* src, int64_t count) {
  T running = T(1);
  for (int64_t i = 0; i < count; ++i) running = Times(src[i], running);
  return running;
}

// Lists each routine to be instantiated for a type; one left out here would fail to link from
// other files.
#define MORVIK_REDUCE_PROD_INSTANCES(T)                                              \
  template void reduce_prod_n<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);  \
  template void reduce_prod_c<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);  \
  template void reduce_prod_h<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);  \
  template void reduce_prod_w<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);  \
  template void reduce_prod_nc<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t); \
  template void reduce_prod_ch<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t); \
  template void reduce_prod_hw<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t); \
  template T reduce_prod_all<T>(const T*, int64_t);

MORVIK_REDUCE_PROD_INSTANCES(float)
MORVIK_REDUCE_PROD_INSTANCES(int32_t)
MORVIK_REDUCE_PROD_INSTANCES(int64_t)
#undef MORVIK_REDUCE_PROD_INSTANCES

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

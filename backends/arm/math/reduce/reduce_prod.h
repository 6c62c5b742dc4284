// Products of an n x c x h x w tensor over one axis, an adjacent pair of
// axes, or all elements. Every output starts at 1 and is multiplied by the
// elements in increasing index along the reduced axis (result = element x
// running product); an empty reduction gives 1. Float products in single
// precision in that order, int32_t and int64_t products wrap in two's
// complement. The pair routines reduce the first axis of the pair into a
// temporary (that axis set to 1), then the second. Outputs in row-major
// order of the remaining axes. Scalar loops on the calling thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// Instances: float, int32_t, int64_t.
template <typename T>
void reduce_prod_n(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_prod_c(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_prod_h(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_prod_w(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_prod_nc(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_prod_ch(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_prod_hw(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
// The product of `count` elements.
template <typename T>
T reduce_prod_all(const T* src, int64_t count);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

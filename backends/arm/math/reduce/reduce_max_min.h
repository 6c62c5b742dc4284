// Maxima and minima of a tensor along one axis, one adjacent pair of axes of
// an NCHW tensor, or over all elements. Plain scalar loops on the calling
// thread.
//
// Every reduction keeps a running value per output: it starts as the element
// of index 0 along the reduced axis, is compared with the elements of index
// 1, 2, ... in order, and is stored after every comparison. Which element
// replaces the running one is the caller's ExtremeRule (the paths of the
// kernels differ on ties and NaN); comparisons are ordered, so a NaN
// compares false. Outputs are laid out in row-major order of the remaining
// axes. Instances: float and int64_t. No routine reads an element of an
// empty axis: its callers refuse those.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// When `next` replaces `running`. For integers the NaN clauses never hold.
enum class ExtremeRule {
  kGreater,           // next > running
  kGreaterOrEqual,    // next >= running
  kLessOrNaN,         // next < running, or either is NaN
  kLessOrEqualOrNaN,  // next <= running, or either is NaN
};

// dst[o * inner + i] = extreme over k < size of src[(o * size + k) * inner + i].
template <typename T>
void reduce_extreme_axis(const T* src, T* dst, int64_t outer, int64_t size, int64_t inner,
                         ExtremeRule rule);

// A rows x cols matrix: axis0 writes cols values (column extremes), axis1
// rows values. is_max: next > running; otherwise next <= running or NaN.
template <typename T>
void reduce_2d_axis0(const T* src, T* dst, int64_t rows, int64_t cols, bool is_max);
template <typename T>
void reduce_2d_axis1(const T* src, T* dst, int64_t rows, int64_t cols, bool is_max);

// Pairs of an n x c x h x w input: the first axis of the pair into a
// temporary (that axis set to 1), then the second one into dst. Maximum
// with next >= running, minimum with next <= running or NaN.
template <typename T>
void reduce_max_nc(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_max_ch(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_max_hw(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_min_nc(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_min_ch(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename T>
void reduce_min_hw(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w);

// The extreme of count >= 1 elements, combined in order with maxNum / minNum
// for floats (a NaN operand loses against a number), plain max / min for
// integers.
template <typename T>
T reduce_max_all(const T* src, int64_t count);
template <typename T>
T reduce_min_all(const T* src, int64_t count);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

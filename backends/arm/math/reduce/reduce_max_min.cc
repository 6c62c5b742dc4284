/*
 * Reduces by extremes through one strided loop, AlongAxis. reduce_extreme_axis turns the run-time
 * rule into a template argument; the matrix and pair routines just choose a rule and express their
 * shape as outer x size x inner, the pairs running two passes through a temporary. The reductions
 * over all elements bypass this and use WholeExtreme, whose NaN handling differs.
 */
#include "backends/arm/math/reduce/reduce_max_min.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// Constant false for integers, which reduces the two NaN rules to plain < and <= there.
template <typename T>
bool EitherNaN(T a, T b) {
  if constexpr (std::is_floating_point<T>::value) {
    return std::isnan(a) || std::isnan(b);
  } else {
    (void)a;
    (void)b;
    return false;
  }
}

// Under the two NaN rules a NaN replaces the running value and is itself replaced by whatever
// follows: {1, NaN, 3} goes 1, NaN, 3 and ends at 3, while {3, 1, NaN} ends at NaN. Under the two
// greater rules a NaN met later is skipped, but one at index 0 stays to the end.
template <typename T>
bool Replaces(ExtremeRule rule, T next, T running) {
  switch (rule) {
    case ExtremeRule::kGreater:
      return next > running;
    case ExtremeRule::kGreaterOrEqual:
      return next >= running;
    case ExtremeRule::kLessOrNaN:
      return next < running || EitherNaN(next, running);
    case ExtremeRule::kLessOrEqualOrNaN:
      return next <= running || EitherNaN(next, running);
  }
  // Reached just for a value outside the enumerators; the running element is then kept.
  return false;
}

// One rule for the whole loop, so the comparison is not re-dispatched per
// element.
template <typename T, ExtremeRule kRule>
void AlongAxis(const T* src, T* dst, int64_t outer, int64_t size, int64_t inner) {
  for (int64_t o = 0; o < outer; ++o) {
    const T* block = src + o * size * inner;
    T* out = dst + o * inner;
    for (int64_t i = 0; i < inner; ++i) {
      // Read before the loop tests size, so size must be at least 1. With size 1 the element is
      // copied unchanged.
      T running = block[i];
      for (int64_t k = 1; k < size; ++k) {
        // Neighbours along the axis lie inner elements apart: with size 3 and inner 2, line i = 1
        // reads offsets 1, 3 and 5 of the block.
        const T next = block[k * inner + i];
        if (Replaces(kRule, next, running)) running = next;
      }
      out[i] = running;
    }
  }
}

}  // namespace

// The switch runs once per call, not per element. A rule outside the enumerators matches no case
// and leaves dst unwritten.
template <typename T>
void reduce_extreme_axis(const T* src, T* dst, int64_t outer, int64_t size, int64_t inner,
                         ExtremeRule rule) {
  switch (rule) {
    case ExtremeRule::kGreater:
      return AlongAxis<T, ExtremeRule::kGreater>(src, dst, outer, size, inner);
    case ExtremeRule::kGreaterOrEqual:
      return AlongAxis<T, ExtremeRule::kGreaterOrEqual>(src, dst, outer, size, inner);
    case ExtremeRule::kLessOrNaN:
      return AlongAxis<T, ExtremeRule::kLessOrNaN>(src, dst, outer, size, inner);
    case ExtremeRule::kLessOrEqualOrNaN:
      return AlongAxis<T, ExtremeRule::kLessOrEqualOrNaN>(src, dst, outer, size, inner);
  }
}

namespace {

// On ties the maximum keeps the earlier element and the minimum takes the later one. For floats
// this shows in the sign of zero: the maximum of {0.0, -0.0} is 0.0 here, but -0.0 under kPairMax.
ExtremeRule TwoDRule(bool is_max) {
  return is_max ? ExtremeRule::kGreater : ExtremeRule::kLessOrEqualOrNaN;
}

constexpr ExtremeRule kPairMax = ExtremeRule::kGreaterOrEqual;
constexpr ExtremeRule kPairMin = ExtremeRule::kLessOrEqualOrNaN;

// The pair routines of one rule.
template <typename T>
void PairNC(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w, ExtremeRule rule) {
  // Holds one c x h x w block, the n axis being folded away. For 2 x 3 x 2 x 2 the first pass
  // leaves 12 values and the second folds c at stride 4 into 4 outputs. A NaN left by the first
  // pass meets the same rule again in the second.
  std::vector<T> tmp(static_cast<size_t>(c * h * w));
  reduce_extreme_axis(src, tmp.data(), 1, n, c * h * w, rule);
  reduce_extreme_axis(tmp.data(), dst, 1, c, h * w, rule);
}

// The first pass folds c inside each of the n blocks, leaving n x h x w; the second then treats h
// as the axis, with rows of w as inner, and writes n * w values.
template <typename T>
void PairCH(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w, ExtremeRule rule) {
  std::vector<T> tmp(static_cast<size_t>(n * h * w));
  reduce_extreme_axis(src, tmp.data(), n, c, h * w, rule);
  reduce_extreme_axis(tmp.data(), dst, n, h, w, rule);
}

// n and c merge into n * c independent planes. After h is folded, each plane is one contiguous row
// of w values, hence inner = 1 in the second pass, which writes n * c values.
template <typename T>
void PairHW(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w, ExtremeRule rule) {
  std::vector<T> tmp(static_cast<size_t>(n * c * w));
  reduce_extreme_axis(src, tmp.data(), n * c, h, w, rule);
  reduce_extreme_axis(tmp.data(), dst, n * c, w, 1, rule);
}

// maxNum / minNum for floats, plain max / min for integers, in order.
template <typename T>
T WholeExtreme(const T* src, int64_t count, bool is_max) {
  // Needs count of at least 1, since src[0] is read unconditionally.
  T running = src[0];
  for (int64_t i = 1; i < count; ++i) {
    // fmax and fmin drop a NaN when the other operand is a number, so {NaN, 3} gives 3, where
    // reduce_extreme_axis with kGreater would keep the NaN. The result is NaN if all elements are.
    if constexpr (std::is_floating_point<T>::value) {
      running = is_max ? std::fmax(running, src[i]) : std::fmin(running, src[i]);
    } else {
      running = is_max ? std::max(running, src[i]) : std::min(running, src[i]);
    }
  }
  return running;
}

}  // namespace

// The whole matrix is one block whose lines step by cols. For the 2 x 3 matrix {1, 5, 2, 4, 0, 6}
// the maxima are {4, 5, 6}.
template <typename T>
void reduce_2d_axis0(const T* src, T* dst, int64_t rows, int64_t cols, bool is_max) {
  reduce_extreme_axis(src, dst, 1, rows, cols, TwoDRule(is_max));
}

// Each row is its own block with contiguous elements; the same matrix gives the maxima {5, 6}.
template <typename T>
void reduce_2d_axis1(const T* src, T* dst, int64_t rows, int64_t cols, bool is_max) {
  reduce_extreme_axis(src, dst, rows, cols, 1, TwoDRule(is_max));
}

// The six pair routines differ in the axes folded and in the rule, which must be the same for both
// passes.
template <typename T>
void reduce_max_nc(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  PairNC(src, dst, n, c, h, w, kPairMax);
}
template <typename T>
void reduce_max_ch(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  PairCH(src, dst, n, c, h, w, kPairMax);
}
template <typename T>
void reduce_max_hw(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  PairHW(src, dst, n, c, h, w, kPairMax);
}
template <typename T>
void reduce_min_nc(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  PairNC(src, dst, n, c, h, w, kPairMin);
}
template <typename T>
void reduce_min_ch(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  PairCH(src, dst, n, c, h, w, kPairMin);
}
template <typename T>
void reduce_min_hw(const T* src, T* dst, int64_t n, int64_t c, int64_t h, int64_t w) {
  PairHW(src, dst, n, c, h, w, kPairMin);
}

template <typename T>
T reduce_max_all(const T* src, int64_t count) {
  return WholeExtreme(src, count, true);
}

template <typename T>
T reduce_min_all(const T* src, int64_t count) {
  return WholeExtreme(src, count, false);
}

// The templates are defined in this file, so a new routine needs a line here, and a new element
// type a use of the macro below, before other files can link to it.
#define MORVIK_REDUCE_MAX_MIN_INSTANCES(T)                                                    \
  template void reduce_extreme_axis<T>(const T*, T*, int64_t, int64_t, int64_t, ExtremeRule); \
  template void reduce_2d_axis0<T>(const T*, T*, int64_t, int64_t, bool);                     \
  template void reduce_2d_axis1<T>(const T*, T*, int64_t, int64_t, bool);                     \
  template void reduce_max_nc<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);           \
  template void reduce_max_ch<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);           \
  template void reduce_max_hw<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);           \
  template void reduce_min_nc<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);           \
  template void reduce_min_ch<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);           \
  template void reduce_min_hw<T>(const T*, T*, int64_t, int64_t, int64_t, int64_t);           \
  template T reduce_max_all<T>(const T*, int64_t);                                            \
  template T reduce_min_all<T>(const T*, int64_t);

MORVIK_REDUCE_MAX_MIN_INSTANCES(float)
MORVIK_REDUCE_MAX_MIN_INSTANCES(int64_t)
#undef MORVIK_REDUCE_MAX_MIN_INSTANCES

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

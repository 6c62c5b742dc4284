// Scalar results that ARM defines where C++ leaves the behaviour undefined:
// saturating float-to-integer conversion (NaN gives 0) and integer division
// that gives 0 for a zero divisor. Portable code uses these, never an ad-hoc
// cast, wherever the design relies on the ARM result.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace morvik {
namespace zent {
namespace arm_semantics {

// FCVTZS: truncation toward zero, saturating, NaN to 0.
template <typename I, typename F>
inline I SaturatingCast(F x) {
  static_assert(std::is_integral<I>::value && std::is_signed<I>::value, "signed integer target");
  static_assert(std::is_floating_point<F>::value, "floating-point source");
  if (std::isnan(x)) return 0;
  // Both bounds are powers of two, so they are exact in F.
  const F lo = static_cast<F>(std::numeric_limits<I>::min());
  const F hi = -lo;  // 2^(bits-1): the first value that does not fit
  if (x <= lo) return std::numeric_limits<I>::min();
  if (x >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(x);
}

inline int32_t CvtTruncS32(float x) { return SaturatingCast<int32_t>(x); }
// FCVTAS: round to nearest, ties away from zero.
inline int32_t CvtRoundAwayS32(float x) { return SaturatingCast<int32_t>(std::round(x)); }
// FCVTNS: round to nearest, ties to even.
inline int32_t CvtRoundEvenS32(float x) { return SaturatingCast<int32_t>(std::nearbyint(x)); }
// FCVTMS: round toward minus infinity.
inline int32_t CvtFloorS32(float x) { return SaturatingCast<int32_t>(std::floor(x)); }
// FCVTPS: round toward plus infinity.
inline int32_t CvtCeilS32(float x) { return SaturatingCast<int32_t>(std::ceil(x)); }

// Narrowing with saturation (SQXTN).
template <typename To, typename From>
inline To SaturateNarrow(From v) {
  if (v < static_cast<From>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  if (v > static_cast<From>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(v);
}

// Narrowing that keeps the low bits (XTN, or a W register read of an X
// register), two's complement.
template <typename To, typename From>
inline To WrapNarrow(From v) {
  static_assert(std::is_integral<To>::value && std::is_integral<From>::value, "integers");
  using UTo = typename std::make_unsigned<To>::type;
  using UFrom = typename std::make_unsigned<From>::type;
  return static_cast<To>(static_cast<UTo>(static_cast<UFrom>(v)));
}

// SDIV: quotient truncated toward zero; a zero divisor gives 0 and
// MIN / -1 gives MIN.
template <typename T>
inline T Div(T a, T b) {
  static_assert(std::is_integral<T>::value, "integer division");
  if (b == 0) return 0;
  if (std::is_signed<T>::value && b == static_cast<T>(-1)) {
    using W = typename std::conditional<(sizeof(T) < sizeof(unsigned)), unsigned,
                                        typename std::make_unsigned<T>::type>::type;
    return static_cast<T>(W(0) - static_cast<W>(a));
  }
  return a / b;
}

// Remainder as ARM code computes it, a - Div(a, b) * b with wrapping: a zero
// divisor gives a, MIN % -1 gives 0.
template <typename T>
inline T Rem(T a, T b);

// Wrapping integer arithmetic (two's complement), for scalar tails of
// vector loops whose lanes wrap. Narrow types compute in unsigned int so that
// promotion never reaches signed overflow.
template <typename T>
using WrapType = typename std::conditional<(sizeof(T) < sizeof(unsigned)), unsigned,
                                           typename std::make_unsigned<T>::type>::type;
template <typename T>
inline T WrapAdd(T a, T b) {
  return static_cast<T>(static_cast<WrapType<T>>(a) + static_cast<WrapType<T>>(b));
}
template <typename T>
inline T WrapSub(T a, T b) {
  return static_cast<T>(static_cast<WrapType<T>>(a) - static_cast<WrapType<T>>(b));
}
template <typename T>
inline T WrapMul(T a, T b) {
  return static_cast<T>(static_cast<WrapType<T>>(a) * static_cast<WrapType<T>>(b));
}

template <typename T>
inline T Rem(T a, T b) {
  return WrapSub(a, WrapMul(Div(a, b), b));
}

}  // namespace arm_semantics
}  // namespace zent
}  // namespace morvik

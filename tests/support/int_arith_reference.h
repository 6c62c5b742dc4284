// ARM integer arithmetic written out plainly, the references of the
// element-wise tests: wrapping sums, differences and products, division
// truncating with a zero divisor giving 0 and MIN / -1 giving MIN, a
// remainder with the dividend's sign that keeps the dividend for a zero
// divisor, floor division through double, and the int32 power through
// double, saturated; and the routines' relu by comparison.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace morvik {
namespace zent {
namespace test {

template <typename T>
using UnsignedOf = std::make_unsigned_t<T>;
template <typename T>
T RefAdd(T a, T b) {
  return static_cast<T>(static_cast<UnsignedOf<T>>(a) + static_cast<UnsignedOf<T>>(b));
}
template <typename T>
T RefSub(T a, T b) {
  return static_cast<T>(static_cast<UnsignedOf<T>>(a) - static_cast<UnsignedOf<T>>(b));
}
template <typename T>
T RefMul(T a, T b) {
  return static_cast<T>(static_cast<UnsignedOf<T>>(a) * static_cast<UnsignedOf<T>>(b));
}
template <typename T>
T RefDiv(T a, T b) {
  if (b == 0) return 0;
  if (b == -1) return RefSub<T>(0, a);
  return a / b;
}
template <typename T>
T RefMod(T a, T b) {
  if (b == 0) return a;
  if (b == -1) return 0;
  return a % b;
}
template <typename T>
T RefFloorDiv(T a, T b) {
  const double q = static_cast<double>(RefDiv(a, b));
  if (q >= 9223372036854775808.0) return std::numeric_limits<T>::max();
  return static_cast<T>(q);
}
inline int32_t RefPowInt(int32_t a, int32_t b) {
  const double p = std::pow(static_cast<double>(a), static_cast<double>(b));
  if (std::isnan(p)) return 0;
  if (p >= 2147483648.0) return INT_MAX;
  if (p <= -2147483649.0) return INT_MIN;
  return static_cast<int32_t>(p);
}

// max(v, 0) by comparison: NaN and -0 give +0.
template <typename T>
T Relu(T v) {
  return v > T(0) ? v : T(0);
}

}  // namespace test
}  // namespace zent
}  // namespace morvik

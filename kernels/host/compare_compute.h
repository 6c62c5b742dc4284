// Host kernels of the six comparisons: Out (bool) = F(X, Y) element by
// element, Y broadcast into X. One class template over the registered
// precision and the functor, whose Element is the type X and Y are read as.
#pragma once

#include <cmath>
#include <cstdint>

#include "kernels/host/host_kernel.h"
#include "operators/params/logical.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// Float equality: |x - y|, computed in float, below 1e-8 in double.
inline bool FloatsEqual(float x, float y) { return static_cast<double>(std::fabs(x - y)) < 1e-8; }

template <typename T>
struct EqualFunctor {
  using Element = T;
  bool operator()(T x, T y) const { return x == y; }
};
template <>
struct EqualFunctor<float> {
  using Element = float;
  bool operator()(float x, float y) const { return FloatsEqual(x, y); }
};
template <typename T>
struct NotEqualFunctor {
  using Element = T;
  bool operator()(T x, T y) const { return x != y; }
};
template <>
struct NotEqualFunctor<float> {
  using Element = float;
  bool operator()(float x, float y) const { return !FloatsEqual(x, y); }
};
template <typename T>
struct LessThanFunctor {
  using Element = T;
  bool operator()(T x, T y) const { return x < y; }
};
template <typename T>
struct LessEqualFunctor {
  using Element = T;
  bool operator()(T x, T y) const { return x <= y; }
};
template <typename T>
struct GreaterThanFunctor {
  using Element = T;
  bool operator()(T x, T y) const { return x > y; }
};
template <typename T>
struct GreaterEqualFunctor {
  using Element = T;
  bool operator()(T x, T y) const { return x >= y; }
};

template <PrecisionType P, typename Functor>
class CompareCompute : public HostKernel<operators::CompareParam, P, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

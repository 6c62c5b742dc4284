// Data, tolerances and OpenMP team control shared by the routine tests.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace mtest {

// Qemu runs the aarch64 suite about a hundred times slower.
#if defined(__aarch64__)
constexpr int kLarge = 263;
#else
constexpr int kLarge = 1031;
#endif

// Lengths around the 4-, 8- and 16-element steps, and one long one.
inline std::vector<int> EdgeSizes() { return {0, 1, 3, 4, 7, 15, 16, 17, 28, 35, kLarge}; }

inline std::vector<float> SmallInts(size_t n, int lo, int hi, uint32_t seed) {
  return ::morvik::zent::test::SmallInts(n, seed, lo, hi);
}

inline std::vector<float> Uniform(size_t n, float lo, float hi, uint32_t seed) {
  return ::morvik::zent::test::RandomFloats(n, seed, lo, hi);
}

template <typename T>
std::vector<T> RandomInts(size_t n, T lo, T hi, uint32_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<T> dist(lo, hi);
  std::vector<T> v(n);
  for (T& x : v) x = dist(gen);
  return v;
}

// Sets the OpenMP team size for the scope.
class ScopedTeam {
 public:
  explicit ScopedTeam(int threads) : saved_(omp_get_max_threads()) { omp_set_num_threads(threads); }
  ~ScopedTeam() { omp_set_num_threads(saved_); }

 private:
  int saved_;
};

template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// run() returns the routine's output; it must not depend on the team size.
template <typename F>
::testing::AssertionResult SameUnderTeamsOf1And4(F run) {
  decltype(run()) one, four;
  {
    ScopedTeam team(1);
    one = run();
  }
  {
    ScopedTeam team(4);
    four = run();
  }
  if (SameBits(one, four)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "results differ between teams of 1 and 4 threads";
}

// |got - want| <= abs_tol + rel_tol * |want| everywhere; NaN matches NaN and
// infinities must be equal.
inline ::testing::AssertionResult AllNear(const std::vector<float>& got,
                                          const std::vector<double>& want, double abs_tol,
                                          double rel_tol) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
  }
  for (size_t i = 0; i < got.size(); ++i) {
    const double g = got[i], w = want[i];
    if (std::isnan(w) && std::isnan(g)) continue;
    if (std::isinf(w) && g == w) continue;
    if (!(std::fabs(g - w) <= abs_tol + rel_tol * std::fabs(w))) {
      return ::testing::AssertionFailure() << "at " << i << ": got " << g << ", want " << w;
    }
  }
  return ::testing::AssertionSuccess();
}

template <typename T>
::testing::AssertionResult AllEqual(const std::vector<T>& got, const std::vector<T>& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
  }
  for (size_t i = 0; i < got.size(); ++i) {
    const bool both_nan = got[i] != got[i] && want[i] != want[i];
    if (!(got[i] == want[i]) && !both_nan) {
      return ::testing::AssertionFailure()
             << "at " << i << ": got " << +got[i] << ", want " << +want[i];
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mtest
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

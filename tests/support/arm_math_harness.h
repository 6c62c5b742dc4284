// Test harness of the ARM math routines.
//
// GuardedBuffer<T>   n elements between two inaccessible pages, placed so the
//                    data ends at the upper guard (kGuardAfter) or starts at
//                    the lower one (kGuardBefore): a read or write one
//                    element outside faults, natively and under qemu.
//                    Run a case once with each placement.
// Canaries           FillCanary / FirstChanged: outputs are filled with a
//                    bit pattern no routine produces, and every element a
//                    routine must not write is checked for it afterwards.
// Data               SmallInts (exact fp32 products), RandomFloats, RandomInts,
//                    SmallIntsOrRandom (one of the first two).
// Comparison         ExpectNear (a tolerance), BitEqual; both take the
//                    expected values first.
// Threads            RunAtThreadCounts repeats a case at 1, 3 and 4 threads
//                    of a ScopedDevice and compares the results bit for bit.
// References         RefActivation, RefInt8, RefPackA, RefGemm, RefPad2d,
//                    RefSoftmax: plain loops.
//
// The device is described with ScopedDevice (scoped_device.h): Arch(53) and
// Arch(35) force the tuned paths, Caches(...) the cache budget.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace test {

enum class Guard { kAfter, kBefore };

// Page-guarded memory of `bytes` bytes.
class GuardedRegion {
 public:
  GuardedRegion(size_t bytes, Guard guard);
  ~GuardedRegion();
  GuardedRegion(const GuardedRegion&) = delete;
  GuardedRegion& operator=(const GuardedRegion&) = delete;
  void* data() const { return data_; }

 private:
  void* map_{nullptr};
  size_t map_bytes_{0};
  void* data_{nullptr};
};

template <typename T>
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t n, Guard guard = Guard::kAfter)
      : n_(n), region_(n * sizeof(T), guard) {}
  GuardedBuffer(const std::vector<T>& values, Guard guard = Guard::kAfter)
      : GuardedBuffer(values.size(), guard) {
    if (n_ > 0) std::memcpy(data(), values.data(), n_ * sizeof(T));
  }
  T* data() { return static_cast<T*>(region_.data()); }
  const T* data() const { return static_cast<const T*>(region_.data()); }
  size_t size() const { return n_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  std::vector<T> ToVector() const { return std::vector<T>(data(), data() + n_); }
  void Assign(const std::vector<T>& values) {
    if (n_ > 0) std::memcpy(data(), values.data(), n_ * sizeof(T));
  }

 private:
  size_t n_;
  GuardedRegion region_;
};

// A pattern no result has: a signalling NaN with a payload for floats, -128
// for int8 (the int8 output rule never gives it), a fixed word otherwise.
template <typename T>
T Canary() {
  T v;
  const uint32_t bits = 0x7fa5c3e1u;
  std::memcpy(&v, &bits, sizeof(T) < sizeof(bits) ? sizeof(T) : sizeof(bits));
  return v;
}
template <>
inline int8_t Canary<int8_t>() {
  return -128;
}
template <typename T>
void FillCanary(T* data, size_t n) {
  const T c = Canary<T>();
  for (size_t i = 0; i < n; ++i) std::memcpy(data + i, &c, sizeof(T));
}
template <typename T>
bool IsCanary(const T& v) {
  const T c = Canary<T>();
  return std::memcmp(&v, &c, sizeof(T)) == 0;
}
// The first index i with must_keep(i) whose element is no longer the canary,
// or -1.
template <typename T>
int64_t FirstChanged(const T* data, size_t n, const std::function<bool(size_t)>& must_keep) {
  for (size_t i = 0; i < n; ++i) {
    if (must_keep(i) && !IsCanary(data[i])) return static_cast<int64_t>(i);
  }
  return -1;
}

// Integers in [lo, hi] as floats: sums of products stay exact.
std::vector<float> SmallInts(size_t n, uint32_t seed, int lo = -3, int hi = 3);
std::vector<float> RandomFloats(size_t n, uint32_t seed, float lo = -1.f, float hi = 1.f);
// Integers of T (16 bits or wider) in [lo, hi].
template <typename T>
std::vector<T> RandomInts(size_t n, uint32_t seed, T lo, T hi) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<T> dist(lo, hi);
  std::vector<T> v(n);
  for (auto& x : v) x = dist(gen);
  return v;
}
// SmallInts(n, seed), or RandomFloats(n, seed) when random: the two kinds
// of operands of a product (exact, and within a tolerance).
inline std::vector<float> SmallIntsOrRandom(size_t n, uint32_t seed, bool random) {
  return random ? RandomFloats(n, seed) : SmallInts(n, seed);
}

// |actual - expected| <= max(rel * |expected|, abs) element by element: a
// relative tolerance with an absolute floor for values near zero, by
// default rel itself (rel * max(|expected|, 1)); rel = abs = 0 is equality
// of values. NaN only matches NaN, an infinity only itself. Reports the
// first few differences. The expected values are floats or doubles.
template <typename E>
::testing::AssertionResult ExpectNear(const std::vector<E>& expected,
                                      const std::vector<float>& actual, double rel, double abs);
template <typename E>
::testing::AssertionResult ExpectNear(const std::vector<E>& expected,
                                      const std::vector<float>& actual, double rel) {
  return ExpectNear(expected, actual, rel, rel);
}
// The same bits element by element.
template <typename T>
::testing::AssertionResult BitEqual(const std::vector<T>& expected, const std::vector<T>& actual) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure()
           << "sizes differ: " << expected.size() << " vs " << actual.size();
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    if (std::memcmp(&expected[i], &actual[i], sizeof(T)) != 0) {
      ::testing::AssertionResult r = ::testing::AssertionFailure();
      r << "first difference at " << i;
      if constexpr (std::is_arithmetic<T>::value) {
        r << ": expected " << +expected[i] << ", got " << +actual[i];
      }
      return r;
    }
  }
  return ::testing::AssertionSuccess();
}

// Runs `run` with the device at 1, 3 and 4 threads and requires the results
// to be equal bit for bit; returns the result of the first run. The device
// is left at one thread.
template <typename T>
std::vector<T> RunAtThreadCounts(ScopedDevice& dev, const std::function<std::vector<T>()>& run) {
  dev.Threads(1);
  const std::vector<T> first = run();
  for (int n : {3, 4}) {
    dev.Threads(n);
    EXPECT_TRUE(BitEqual(first, run())) << "at " << n << " threads";
  }
  dev.Threads(1);
  return first;
}

// The fused activations written out plainly: hard_swish as
// min(max(x + offset, 0), threshold) * (x * (1 / scale)), the form the GEMM
// kernels use. Types other than relu, relu6, leaky_relu and hard_swish, and
// has_active false, give x.
float RefActivation(float x, const FusedActivation& act);
// The int8 output rule for a value after scale, bias and activation.
int8_t RefInt8(float v);

// The packed-A format written out plainly: rows [m0, mmax) and columns
// [k0, kmax) of the plain matrix a with row stride lda, in blocks of 4 rows
// (mmax <= 4) or 8, k outermost inside a block, rows past mmax +0, values
// times alpha unless |alpha - 1| <= 1e-8.
std::vector<float> RefPackA(const std::vector<float>& a, int lda, int m0, int mmax, int k0,
                            int kmax, float alpha);

// C = act(A * op(B) + bias + beta * C) with A M x K plain, B K x N (N x K
// when trans_b) and C M x N with row stride ldc. Every element is summed as
// the tile kernels do: bias, then beta * C (when |beta| > 1e-8) as one fused
// multiply-add, then one fused multiply-add per k in ascending order.
void RefGemm(int M, int N, int K, const float* A, const float* B, bool trans_b, int ldb,
             float beta, float* C, int ldc, const float* bias, const FusedActivation& act);

// Two-dimensional padding written out as an index mapping: input dims
// {n, c, h, w} with the data in NCHW or, when nhwc, NHWC order; pads {top,
// bottom, left, right}; mode 0 pads with `value`, 1 reflects (about the
// edge element), 2 repeats the edge. The result is in the input's order.
std::vector<float> RefPad2d(const std::vector<float>& in, const std::vector<int64_t>& nchw,
                            bool nhwc, const std::vector<int>& pads, int mode, float value);

// Softmax in double over the middle extent of data outer x n x inner: the
// maximum of the floats, then exp(x - max) / sum of those exponentials.
std::vector<double> RefSoftmax(const std::vector<float>& x, int64_t outer, int64_t n,
                               int64_t inner);

// Activations used across tables: none, relu, relu6 (clip 6), leaky_relu
// (alpha 0.1), hard_swish (6, 6, 3), and sigmoid (not fused anywhere).
struct NamedActivation {
  std::string name;
  FusedActivation act;
};
std::vector<NamedActivation> ActivationTable();

}  // namespace test
}  // namespace zent
}  // namespace morvik

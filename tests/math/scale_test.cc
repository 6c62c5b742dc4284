// Scale routines against x * scale + bias written out: one fused
// multiply-add for float, wrapping arithmetic for the integer types.
#include "backends/arm/math/elementwise/scale_bias.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// Gives the expected value before activation. Integers are computed in the unsigned type because
// signed overflow is undefined in C++, while unsigned arithmetic wraps modulo 2^N. For int32, x =
// 1 << 30 with s = 4 and b = 0 reaches 2^32 and comes back as 0.
template <typename T>
T Affine(T x, T s, T b) {
  if constexpr (std::is_floating_point<T>::value) {
    // Rounds once, after the addition. Results are compared bit for bit, so a routine that rounds
    // the product before adding the bias can differ here in the last bit.
    return std::fma(x, s, b);
  } else {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(x) * static_cast<U>(s) + static_cast<U>(b));
  }
}

template <typename T>
struct Form {
  std::string name;
  // Takes input, output and element count. Scale, bias and activation parameters are already
  // captured, so every form can be driven through the same signature.
  std::function<void(const T*, T*, int)> run;
  std::function<T(T)> act;  // applied to y
};

// Pairs each routine with a scalar version of its activation. s and b are baked into run but not
// into act, so CheckForms must be handed the same s and b or its reference describes a different
// function.
template <typename T>
std::vector<Form<T>> Forms(T s, T b, T six, T alpha) {
  auto leaky = [alpha](T y) {
    if constexpr (std::is_integral<T>::value) {
      using U = std::make_unsigned_t<T>;
      // Multiplies in the unsigned type for the same reason as Affine. With alpha = 2 and y =
      // INT_MIN the product wraps to 0.
      return y > T(0) ? y : static_cast<T>(static_cast<U>(alpha) * static_cast<U>(y));
    } else {
      return y > T(0) ? y : alpha * y;
    }
  };
  return {
      {"scale", [=](const T* i, T* o, int n) { scale<T>(i, o, n, s, b); }, [](T y) { return y; }},
      {"scale_relu", [=](const T* i, T* o, int n) { scale_relu<T>(i, o, n, s, b); },
       [](T y) { return y > T(0) ? y : T(0); }},
      {"scale_relu6", [=](const T* i, T* o, int n) { scale_relu6<T>(i, o, n, s, b, six); },
       [six](T y) { return y > T(0) ? std::min(y, six) : T(0); }},
      {"scale_leaky_relu",
       [=](const T* i, T* o, int n) { scale_leaky_relu<T>(i, o, n, s, b, alpha); }, leaky},
  };
}

// Runs each form at every edge size, out of place and then in place, and finally over the whole of
// data at several thread counts. data must hold at least as many elements as the largest edge
// size, because x is cut from its front.
template <typename T>
void CheckForms(const std::vector<Form<T>>& forms, const std::vector<T>& data, T s, T b) {
  for (const Form<T>& f : forms) {
    for (int n : mtest::EdgeSizes()) {
      const std::vector<T> x(data.begin(), data.begin() + n);
      // The fill of 55 makes an element the routine skipped show up as a mismatch, unless 55
      // happens to be the expected value.
      std::vector<T> want(n), out(n, T(55));
      for (int i = 0; i < n; ++i) want[i] = f.act(Affine(x[i], s, b));
      f.run(x.data(), out.data(), n);
      EXPECT_TRUE(test::BitEqual(want, out)) << f.name << " n=" << n;
      std::vector<T> in_place = x;
      // Input and output are the same buffer, so a routine that reads an element after overwriting
      // it fails here. The result is held against the out-of-place output.
      f.run(in_place.data(), in_place.data(), n);
      EXPECT_TRUE(test::BitEqual(out, in_place)) << f.name << " in place, n=" << n;
    }
    SCOPED_TRACE(f.name);
    test::ScopedDevice dev;
    test::RunAtThreadCounts<T>(dev, [&] {
      std::vector<T> out(data.size());
      f.run(data.data(), out.data(), static_cast<int>(data.size()));
      return out;
    });
  }
}

TEST(Scale, Float) {
  const std::vector<float> data = test::RandomFloats(mtest::kLarge, 41, -20.0f, 20.0f);
  CheckForms<float>(Forms<float>(0.37f, -1.25f, 6.0f, 0.125f), data, 0.37f, -1.25f);
}

TEST(Scale, Int32Wraps) {
  std::vector<int32_t> data = test::RandomInts<int32_t>(mtest::kLarge, 42, INT_MIN, INT_MAX);
  // Full-range random values almost never land near zero, so every third element is replaced by
  // one in -5..5. With scale 4 and bias 0, x = 1 gives 4 and passes under the limit of 6, while x
  // = 2 gives 8 and is clamped.
  for (size_t i = 0; i < data.size(); i += 3) data[i] = static_cast<int32_t>(i % 11) - 5;
  data[1] = 1 << 30;  // * 4 wraps to 0
  CheckForms<int32_t>(Forms<int32_t>(4, 0, 6, 0), data, 4, 0);
  CheckForms<int32_t>(Forms<int32_t>(-3, 7, 6, 2), data, -3, 7);
  // y starts at -1 so that the expected 0 has to be written by the call.
  int32_t x = 1 << 30, y = -1;
  scale<int32_t>(&x, &y, 1, 4, 0);
  EXPECT_EQ(y, 0);
}

TEST(Scale, Int64Wraps) {
  std::vector<int64_t> data = test::RandomInts<int64_t>(mtest::kLarge, 43, INT64_MIN, INT64_MAX);
  for (size_t i = 0; i < data.size(); i += 3) data[i] = static_cast<int64_t>(i % 11) - 5;
  CheckForms<int64_t>(Forms<int64_t>(-3, 7, 6, 2), data, -3, 7);
  // With alpha = 0 the leaky form must give the same values as plain relu, since each y at or
  // below zero becomes 0.
  CheckForms<int64_t>(Forms<int64_t>(5, -1, 6, 0), data, 5, -1);
}

TEST(Scale, PerChannel) {
  struct Shape {
    int outer, channels, inner;
  };
  for (const Shape& s :
       {Shape{1, 1, 1}, Shape{2, 3, 7}, Shape{2, 3, 16}, Shape{1, 4, 23}, Shape{3, 5, 35},
        Shape{0, 2, 4}, Shape{2, 0, 4}, Shape{2, 7, mtest::kLarge / 7}}) {
    const size_t n = size_t(s.outer) * s.channels * s.inner;
    const std::vector<float> x = test::RandomFloats(n, 44, -9.0f, 9.0f);
    // At least one scale and one bias are generated even for the shape with no channels, so both
    // pointers refer to real storage.
    const std::vector<float> sc = test::RandomFloats(std::max(s.channels, 1), 45, -2.0f, 2.0f);
    const std::vector<float> bi = test::RandomFloats(std::max(s.channels, 1), 46, -2.0f, 2.0f);
    std::vector<float> want(n);
    for (size_t i = 0; i < n; ++i) {
      // Elements run by inner, then channel, then outer. For 2x3x7, i = 22 gives 22 / 7 = 3 and 3
      // % 3 = 0, the first channel of the second outer block. Shapes with a zero extent have n =
      // 0, so the modulo by zero channels is not reached.
      const int c = (i / s.inner) % s.channels;
      want[i] = std::fma(x[i], sc[c], bi[c]);
    }
    auto run = [&] {
      std::vector<float> out(n, 5.0f);
      scale_per_channel<float>(x.data(), out.data(), s.outer, s.channels, s.inner, sc.data(),
                               bi.data());
      return out;
    };
    EXPECT_TRUE(test::BitEqual(want, run())) << s.outer << "x" << s.channels << "x" << s.inner;
    test::ScopedDevice dev;
    test::RunAtThreadCounts<float>(dev, run);
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

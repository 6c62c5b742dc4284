// cumsum on the host against a naive scan: the four modes over every axis,
// flatten and rank 1, for each alias; int32 sums wrap; empty tensors and
// lines write nothing; the axis is checked again in the kernel.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "operators/params/reduce.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

// All three aliases are registered under this float place, so the alias alone picks the element
// type, also for int32 and int64.
const Place kFloatAny(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);

// The scan written from its definition: element k of a line sums the
// elements before it (exclusive) or up to it, counted from the line's end
// when reversed.
template <typename T>
std::vector<T> NaiveCumsum(const std::vector<T>& x, const std::vector<int64_t>& dims, int axis,
                           bool flatten, bool exclusive, bool reverse) {
  std::vector<int64_t> shape = dims;
  // Flattening, like rank 1, makes the tensor a single line, and the axis passed in is dropped.
  // The order matters: a negative axis is only resolved afterwards, against the new shape.
  if (flatten || dims.size() == 1) {
    shape = {static_cast<int64_t>(x.size())};
    axis = 0;
  }
  if (axis < 0) axis += static_cast<int>(shape.size());
  int64_t outer = 1, inner = 1;
  for (int i = 0; i < axis; ++i) outer *= shape[i];
  for (size_t i = axis + 1; i < shape.size(); ++i) inner *= shape[i];
  const int64_t mid = shape[axis];
  std::vector<T> out(x.size());
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t r = 0; r < inner; ++r) {
      for (int64_t k = 0; k < mid; ++k) {
        uint64_t s = 0;  // wraps like the kernel's integer sums
        double f = 0;
        for (int64_t m = 0; m < mid; ++m) {
          const bool take = reverse ? (exclusive ? m > k : m >= k) : (exclusive ? m < k : m <= k);
          if (!take) continue;
          const T v = x[(o * mid + m) * inner + r];
          // Widening through int64_t keeps the sign of negative values, and adding as unsigned
          // makes overflow defined. The cast back to T keeps the low bits.
          s += static_cast<uint64_t>(static_cast<int64_t>(v));
          f += static_cast<double>(v);
        }
        out[(o * mid + k) * inner + r] =
            std::numeric_limits<T>::is_integer ? static_cast<T>(s) : static_cast<T>(f);
      }
    }
  }
  return out;
}

// Floats are compared for equality too, which works because sums of this few small integers are
// exact in float, whatever the order of the additions.
template <typename T>
void CheckAllModes(const char* alias) {
  const std::vector<std::vector<int64_t>> shapes = {{7}, {1}, {2, 3, 4}, {3, 1, 5}, {1, 17}};
  for (const auto& dims : shapes) {
    int64_t n = 1;
    for (int64_t d : dims) n *= d;
    const std::vector<float> small = test::SmallInts(static_cast<size_t>(n), 3, -4, 4);
    const std::vector<T> x(small.begin(), small.end());
    const int rank = static_cast<int>(dims.size());
    // Negative axes are covered as well: rank 3 runs from -3 to 2, so {2, 3, 4} takes 6 axes times
    // 8 modes, 48 launches.
    for (int axis = -rank; axis < rank; ++axis) {
      for (int mode = 0; mode < 8; ++mode) {
        // The three low bits of mode are the three flags; mode 5, for example, is flatten with
        // reverse.
        const bool flatten = mode & 1, exclusive = mode & 2, reverse = mode & 4;
        SCOPED_TRACE(testing::Message() << alias << " " << DDim(dims).ToString() << " axis " << axis
                                        << " mode " << mode);
        TensorZent in, out;
        test::SetTensor<T>(&in, dims, x);
        // A flattened result has rank 1, so Out must be shaped to {n} before the launch.
        out.Resize(flatten ? std::vector<int64_t>{n} : dims);
        operators::CumsumParam p;
        p.X = &in;
        p.Out = &out;
        p.axis = axis;
        p.flatten = flatten;
        p.exclusive = exclusive;
        p.reverse = reverse;
        test::HostKernelFor("cumsum", kFloatAny, p, alias)->Launch();
        EXPECT_EQ(test::Values<T>(out), NaiveCumsum(x, dims, axis, flatten, exclusive, reverse));
      }
    }
  }
}

TEST(CumsumCompute, MatchesANaiveScanForEachAlias) {
  CheckAllModes<float>("float32");
  CheckAllModes<int32_t>("int32");
  CheckAllModes<int64_t>("int64");
}

TEST(CumsumCompute, KnownAnswersWrapsAndEmpty) {
  TensorZent in, out;
  test::SetTensor<float>(&in, {4}, {1, 2, 3, 4});
  out.Resize({4});
  operators::CumsumParam p;
  p.X = &in;
  p.Out = &out;
  p.reverse = true;
  p.exclusive = true;
  test::HostKernelFor("cumsum", kFloatAny, p, "float32")->Launch();
  // Each element sums those after it: 2 + 3 + 4 = 9, 3 + 4 = 7, 4, and nothing for the last.
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({9, 7, 4, 0}));

  const int32_t big = std::numeric_limits<int32_t>::max();
  test::SetTensor<int32_t>(&in, {3}, {big, 1, 1});
  out.Resize({3});
  // The param is reused, so the flags of the first case have to be cleared for the running sum to
  // start at big.
  p.reverse = p.exclusive = false;
  test::HostKernelFor("cumsum", kFloatAny, p, "int32")->Launch();
  EXPECT_EQ(test::Values<int32_t>(out),
            std::vector<int32_t>({big, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::min() + 1}));

  // The zero sits in a different place each time: the only axis, the summed axis, and an axis
  // outside the summed one. For {0}, axis 1 is outside [-1, 1), and the launch is still expected
  // to pass.
  for (const std::vector<int64_t>& dims : {std::vector<int64_t>{0}, {2, 0, 3}, {0, 4}}) {
    test::SetTensor<float>(&in, dims, {});
    out.Resize(dims);
    p.axis = 1;
    test::HostKernelFor("cumsum", kFloatAny, p, "float32")->Launch();
    EXPECT_EQ(out.numel(), 0);
  }
}

TEST(CumsumComputeDeathTest, AxisAndStorage) {
  TensorZent in, out;
  test::SetTensor<float>(&in, {2, 3}, {1, 2, 3, 4, 5, 6});
  out.Resize({2, 3});
  operators::CumsumParam p;
  p.X = &in;
  p.Out = &out;
  p.axis = 2;  // the shape shrank after the operator's check
  EXPECT_DEATH(test::HostKernelFor("cumsum", kFloatAny, p, "float32")->Launch(),
               "cumsum axis 2 is outside \\[-2, 2\\)");
  // A valid axis again, so that the storage check is reached: six floats are 24 bytes, and the
  // int64 kernel needs 48.
  p.axis = 0;
  EXPECT_DEATH(test::HostKernelFor("cumsum", kFloatAny, p, "int64")->Launch(), "cumsum X");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

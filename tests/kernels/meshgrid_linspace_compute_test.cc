// meshgrid and linspace on the host: the grids of two and three vectors and
// of a scalar, every alias; the linspace ends, halves, int truncation and
// saturation, and num 0, 1 and 2; the requests they refuse.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "operators/params/fill.h"
#include "operators/params/grid.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

const Place kMeshgrid(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);
const Place kLinspaceF(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);
const Place kLinspaceI(TargetType::kHost, PrecisionType::kInt32, DataLayoutType::kAny);

// Runs the kernel under one alias and returns the flattened values of each output, one output per
// input. The outputs get no shape or precision here, so both are left to the kernel. With
// scalar_last the last input has an empty shape and must hold exactly one value.
template <typename T>
std::vector<std::vector<T>> Meshgrid(const std::vector<std::vector<T>>& inputs,
                                     const std::string& alias, bool scalar_last = false) {
  // Sized before the loop, since p stores the addresses of the elements and growing the vectors
  // would invalidate them.
  std::vector<TensorZent> xs(inputs.size()), outs(inputs.size());
  operators::MeshgridParam p;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const bool scalar = scalar_last && i + 1 == inputs.size();
    test::SetTensor<T>(&xs[i],
                       scalar ? std::vector<int64_t>{}
                              : std::vector<int64_t>{static_cast<int64_t>(inputs[i].size())},
                       inputs[i]);
    p.X.push_back(&xs[i]);
    p.Out.push_back(&outs[i]);
  }
  test::HostKernelFor("meshgrid", kMeshgrid, p, alias)->Launch();
  std::vector<std::vector<T>> got;
  for (const TensorZent& o : outs) {
    EXPECT_EQ(o.precision(), PrecisionTypeTrait<T>::Type());
    got.push_back(test::Values<T>(o));
  }
  return got;
}

template <typename T>
void ExpectMeshgrid(const std::string& alias) {
  // The grid is 3 x 2 in row-major order: the first output repeats each value along the second
  // axis, the second output runs through 4, 5 in every row.
  const auto two = Meshgrid<T>({{1, 2, 3}, {4, 5}}, alias);
  EXPECT_EQ(two[0], std::vector<T>({1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(two[1], std::vector<T>({4, 5, 4, 5, 4, 5}));
  EXPECT_EQ(Meshgrid<T>({{7, 8, 9}}, alias)[0], std::vector<T>({7, 8, 9}));
  // Three inputs against the grid written out: Out[i][a, b, c] = x_i[a|b|c].
  const std::vector<std::vector<T>> in = {{1, 2}, {3, 4, 5}, {6, 7, 8, 9}};
  const auto three = Meshgrid<T>(in, alias);
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 3; ++b) {
      for (int c = 0; c < 4; ++c) {
        // Row-major position in the 2 x 3 x 4 grid; the last cell, a = 1, b = 2, c = 3, is (1 * 3
        // + 2) * 4 + 3 = 23.
        const size_t f = static_cast<size_t>((a * 3 + b) * 4 + c);
        EXPECT_EQ(three[0][f], in[0][a]);
        EXPECT_EQ(three[1][f], in[1][b]);
        EXPECT_EQ(three[2][f], in[2][c]);
      }
    }
  }
  // A scalar is a vector of one.
  const auto with_scalar = Meshgrid<T>({{1, 2}, {6}}, alias, /*scalar_last=*/true);
  EXPECT_EQ(with_scalar[1], std::vector<T>({6, 6}));
}

TEST(MeshgridCompute, GridsForEveryAlias) {
  ExpectMeshgrid<float>("float32");
  ExpectMeshgrid<int32_t>("int32");
  ExpectMeshgrid<int64_t>("int64");
}

template <typename T>
TensorZent Scalar(T v) {
  TensorZent t;
  test::SetTensor<T>(&t, {1}, {v});
  return t;
}

// linspace with Start and Stop of T into an output of `precision`.
template <typename T>
TensorZent Linspace(T start, T stop, int32_t num, PrecisionType precision) {
  TensorZent a = Scalar<T>(start), b = Scalar<T>(stop), n = Scalar<int32_t>(num), out;
  // The output's precision has to be set before the launch because it selects the result type,
  // separately from T: float ends can fill an int32 output.
  out.set_precision(precision);
  operators::LinspaceParam p;
  p.Start = &a;
  p.Stop = &b;
  p.Num = &n;
  p.Out = &out;
  // T picks the place and the alias together; a T other than int32_t takes the float pair.
  const bool int_inputs = std::is_same<T, int32_t>::value;
  test::HostKernelFor("linspace", int_inputs ? kLinspaceI : kLinspaceF, p,
                      int_inputs ? "int32" : "float32")
      ->Launch();
  EXPECT_EQ(out.dims(), DDim({num}));
  return out;
}

TEST(LinspaceCompute, EndsAndSteps) {
  EXPECT_EQ(test::Values<float>(Linspace<float>(0, 1, 5, PrecisionType::kFloat)),
            std::vector<float>({0, 0.25f, 0.5f, 0.75f, 1}));
  // Steps of 10 / 3 land near 3.33 and 6.67, which truncate to 3 and 6, while the last value is
  // the stop itself.
  EXPECT_EQ(test::Values<int32_t>(Linspace<int32_t>(0, 10, 4, PrecisionType::kInt32)),
            std::vector<int32_t>({0, 3, 6, 10}));
  EXPECT_EQ(test::Values<int32_t>(Linspace<float>(2.7f, 9.f, 2, PrecisionType::kInt32)),
            std::vector<int32_t>({2, 9}));
  // With num 1 there is no interval to divide by num - 1, and the start alone is returned.
  EXPECT_EQ(test::Values<float>(Linspace<float>(3, 8, 1, PrecisionType::kFloat)),
            std::vector<float>({3}));
  EXPECT_EQ(test::Values<float>(Linspace<float>(3, 8, 2, PrecisionType::kFloat)),
            std::vector<float>({3, 8}));
  EXPECT_EQ(Linspace<float>(3, 8, 0, PrecisionType::kFloat).numel(), 0);
  // Both ends are exact whatever the step's rounding.
  const std::vector<float> thirds =
      test::Values<float>(Linspace<float>(0.1f, 0.7f, 7, PrecisionType::kFloat));
  // Compared for equality, without a tolerance: adding six rounded steps of about 0.1 to the start
  // need not give exactly 0.7f.
  EXPECT_EQ(thirds.front(), 0.1f);
  EXPECT_EQ(thirds.back(), 0.7f);
  // Float bounds saturate into int32; the int32 difference wraps as on the
  // device, so the far end still lands exactly.
  const std::vector<int32_t> wide =
      test::Values<int32_t>(Linspace<float>(-1e20f, 1e20f, 3, PrecisionType::kInt32));
  // Only the two ends are asserted; the middle value is left open.
  EXPECT_EQ(wide.front(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(wide.back(), std::numeric_limits<int32_t>::max());
}

// Each EXPECT_DEATH statement runs in a child process, so the tensors and p can be used again
// after a refusal.
TEST(MeshgridLinspaceComputeDeathTest, RefusedRequests) {
  EXPECT_DEATH(Linspace<float>(0, 1, -1, PrecisionType::kFloat),
               "linspace needs a num of at least 0");
  EXPECT_DEATH(Linspace<float>(0, 1, 3, PrecisionType::kInt64),
               "Linspace op unsupport output data type: int64_t");
  TensorZent x, matrix, out;
  test::SetTensor<float>(&x, {2}, {1, 2});
  test::SetTensor<float>(&matrix, {2, 2}, {1, 2, 3, 4});
  operators::MeshgridParam p;
  p.X = {&x, &x};
  p.Out = {&out};
  EXPECT_DEATH(test::HostKernelFor("meshgrid", kMeshgrid, p, "float32")->Launch(),
               "meshgrid needs as many outputs as inputs");
  // One input for the one output now, so the count check passes and the rank check is reached.
  p.X = {&matrix};
  EXPECT_DEATH(test::HostKernelFor("meshgrid", kMeshgrid, p, "float32")->Launch(),
               "Meshgrid Op expected scalar or 1D tensor in the input tensor list");
  p.X = {&x};
  // x holds two floats, 8 bytes, while two int64 elements need 16, so the int64 alias finds the
  // buffer too short.
  EXPECT_DEATH(test::HostKernelFor("meshgrid", kMeshgrid, p, "int64")->Launch(),
               "holds fewer bytes than its elements of 8 bytes");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

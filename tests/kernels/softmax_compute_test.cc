// The softmax kernel along every axis (given as positive and as negative)
// of shapes that lead to each of the seven routines, against a naive
// softmax; the routine choice itself.
#include "kernels/arm/softmax_compute.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "operators/params/softmax.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

using kernels::arm::ChooseSoftmaxRoutine;
using kernels::arm::SoftmaxRoutine;

// The naive softmax (test::RefSoftmax) along `axis` of a tensor of `dims`.
std::vector<float> NaiveSoftmax(const std::vector<float>& in, const std::vector<int64_t>& dims,
                                int axis) {
  // The shape is folded to {outer, dims[axis], inner}: {2, 4, 3, 8} on axis 1 becomes 2, 4 and 24.
  // The axis must already be non-negative.
  int64_t outer = 1, inner = 1;
  for (int i = 0; i < axis; ++i) outer *= dims[i];
  for (size_t i = axis + 1; i < dims.size(); ++i) inner *= dims[i];
  const std::vector<double> out = test::RefSoftmax(in, outer, dims[axis], inner);
  return std::vector<float>(out.begin(), out.end());
}

TEST(SoftmaxCompute, EveryAxisAgainstNaive) {
  test::ScopedDevice dev;
  dev.Threads(3);
  const std::vector<std::vector<int64_t>> shapes = {{2, 4, 3, 8}, {3, 4, 2, 2}, {2, 5, 4, 3},
                                                    {2, 3},       {7},          {1, 1, 9, 1}};
  // Collects the routines that the shapes lead to, for the count at the end.
  std::set<SoftmaxRoutine> seen;
  for (const auto& dims : shapes) {
    const int rank = static_cast<int>(dims.size());
    int64_t n = 1;
    for (int64_t d : dims) n *= d;
    const std::vector<float> in = test::RandomFloats(n, 11 + rank, -6.f, 6.f);
    TensorZent x, out;
    test::SetTensor(&x, dims, in);
    // Each axis is visited twice, as -rank + a and as a.
    for (int axis = -rank; axis < rank; ++axis) {
      const int a = axis < 0 ? axis + rank : axis;
      SCOPED_TRACE(DDim(dims).ToString() + " axis " + std::to_string(axis));
      int64_t inner = 1;
      for (int i = a + 1; i < rank; ++i) inner *= dims[i];
      // Asks the chooser with the axis extent and the product of the extents after it, such as 4
      // and 24 for axis 1 of {2, 4, 3, 8}.
      seen.insert(ChooseSoftmaxRoutine(static_cast<int>(dims[a]), static_cast<int>(inner)));
      test::PrepareOutput(&out, dims);
      operators::SoftmaxParam p;
      p.x = &x;
      p.output = &out;
      // The axis goes in as given, negative or not, so the kernel has to normalize it; only the
      // reference uses a.
      p.axis = axis;
      test::ArmKernel("softmax", PrecisionType::kFloat, p)->Launch();
      // The block routines divide through a once-refined reciprocal estimate.
      EXPECT_TRUE(test::ExpectNear(NaiveSoftmax(in, dims, a), test::Values<float>(out), 1e-5f));
    }
  }
  // A new routine needs a shape that leads to it and a higher count here; removing a shape may
  // leave a routine untested.
  EXPECT_EQ(seen.size(), 7u) << "some routine was never chosen";
}

TEST(SoftmaxCompute, RoutineChoice) {
  struct Row {
    int axis_size, inner;
    SoftmaxRoutine want;
  };
  // Inner extents 16 and 64 are multiples of 8, while 12 is a multiple of 4 only. Each kind has
  // its own routine when the axis extent is 4. Extents 6 and 3 are neither, so they fall to
  // kBasic. With inner 1 the split lies between axis extents 4 and 5.
  const std::vector<Row> rows = {
      {3, 1, SoftmaxRoutine::kInner1SmallAxis}, {4, 1, SoftmaxRoutine::kInner1SmallAxis},
      {5, 1, SoftmaxRoutine::kInner1LargeAxis}, {4, 64, SoftmaxRoutine::kInner8Axis4},
      {4, 16, SoftmaxRoutine::kInner8Axis4},    {4, 12, SoftmaxRoutine::kInner4Axis4},
      {3, 16, SoftmaxRoutine::kInner8},         {5, 12, SoftmaxRoutine::kInner4},
      {4, 6, SoftmaxRoutine::kBasic},           {1, 3, SoftmaxRoutine::kBasic},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ChooseSoftmaxRoutine(r.axis_size, r.inner), r.want)
        << r.axis_size << " x " << r.inner;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

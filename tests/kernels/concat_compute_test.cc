// The concat kernel along every axis with inputs of mixed extents, against
// a naive join; the axis-0 shortcut (up to 9 inputs) agreeing with the
// general path; the axis tensor; the integer and bool element types; empty
// inputs; and the fatal cases.
#include "kernels/arm/concat_compute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/concat_split.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::ConcatParam;

// Joins row-major tensors along axis.
template <typename T>
std::vector<T> NaiveConcat(const std::vector<std::vector<T>>& values,
                           const std::vector<std::vector<int64_t>>& dims, int axis) {
  // pre counts the index combinations in front of the axis and post the elements behind one step
  // along it. For {2,3,4,5} joined along axis 1, pre is 2 and post is 20.
  int64_t pre = 1, post = 1;
  for (int i = 0; i < axis; ++i) pre *= dims[0][i];
  for (size_t i = axis + 1; i < dims[0].size(); ++i) post *= dims[0][i];
  std::vector<T> out;
  for (int64_t k = 0; k < pre; ++k) {
    for (size_t j = 0; j < values.size(); ++j) {
      // An input's contiguous run for one outer index. Extents 1, 3 and 2 with post 20 give runs
      // of 20, 60 and 40 elements, taken in input order and repeated pre times. An extent of 0
      // gives an empty run that inserts nothing.
      const int64_t block = dims[j][axis] * post;
      out.insert(out.end(), values[j].begin() + k * block, values[j].begin() + (k + 1) * block);
    }
  }
  return out;
}

// Tensors of the dims with distinct values (of T), and the concat of them.
template <typename T>
struct ConcatFixture {
  ConcatFixture(const std::vector<std::vector<int64_t>>& in_dims, int given_axis) : dims(in_dims) {
    // Sized once, before any address is taken: p.x keeps pointers into this vector, so growing it
    // later would leave them dangling. p.output likewise points at a member, so a copied fixture
    // would still refer to the original's tensors.
    tensors.resize(dims.size());
    // Only the expected output shape uses the normalised axis. The kernel gets given_axis as
    // written, so a negative axis has to be resolved by the kernel itself.
    const int axis = given_axis < 0 ? given_axis + static_cast<int>(dims[0].size()) : given_axis;
    std::vector<int64_t> out_dims = dims[0];
    // out_dims starts as a copy of the first input's shape, so the axis extent is cleared before
    // the loop adds every input, the first included.
    out_dims[axis] = 0;
    for (size_t j = 0; j < dims.size(); ++j) {
      int64_t n = 1;
      for (int64_t d : dims[j]) n *= d;
      std::vector<T> v(n);
      // The remainder keeps values within 0 to 126, which int8_t can hold too. Input 1 starts at
      // 1000 % 127 = 111, so swapped inputs show up in the result. As bool, all but the zeros
      // become true.
      for (int64_t i = 0; i < n; ++i) v[i] = static_cast<T>((j * 1000 + i) % 127);
      values.push_back(v);
      test::SetTensor(&tensors[j], dims[j], v);
      p.x.push_back(&tensors[j]);
      out_dims[axis] += dims[j][axis];
    }
    out.Resize(out_dims);
    p.output = &out;
    p.axis = given_axis;
  }
  std::vector<T> Run() {
    test::ArmKernel("concat", PrecisionType::kAny, p)->Launch();
    // The output's element type is checked before its data is read back as T.
    EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
    return test::Values<T>(out);
  }

  std::vector<std::vector<int64_t>> dims;
  std::vector<std::vector<T>> values;
  std::vector<TensorZent> tensors;
  TensorZent out;
  ConcatParam p;
};

TEST(ConcatCompute, EveryAxisWithMixedExtents) {
  test::ScopedDevice dev;
  const std::vector<int64_t> base = {2, 3, 4, 5};
  for (int axis = 0; axis < 4; ++axis) {
    std::vector<std::vector<int64_t>> dims;
    for (int64_t extent : {1, 3, 2}) {
      std::vector<int64_t> d = base;
      d[axis] = extent;
      dims.push_back(d);
    }
    // Each axis is given in both spellings, for example 1 and -3 for rank 4, while the naive join
    // takes the non-negative one.
    for (int given : {axis, axis - 4}) {
      SCOPED_TRACE("axis " + std::to_string(given));
      ConcatFixture<float> f(dims, given);
      EXPECT_EQ(f.Run(), NaiveConcat(f.values, dims, axis));
    }
  }
}

TEST(ConcatCompute, ShortcutAndGeneralPathAgree) {
  test::ScopedDevice dev;
  // The counts lie on both sides of the limit of 9. Neither path is compared with the other
  // directly; they agree because both must equal the naive join.
  for (int count : {1, 9, 10, 12}) {
    SCOPED_TRACE(std::to_string(count) + " inputs");
    std::vector<std::vector<int64_t>> dims;
    for (int j = 0; j < count; ++j) dims.push_back({1 + j % 3, 2, 3});
    ConcatFixture<float> f(dims, 0);
    EXPECT_EQ(f.Run(), NaiveConcat(f.values, dims, 0));
  }
}

TEST(ConcatCompute, AxisTensorReplacesTheAttribute) {
  test::ScopedDevice dev;
  const std::vector<std::vector<int64_t>> dims = {{2, 1, 3}, {2, 4, 3}};
  // Built for axis 0, so p.axis stays 0 and the output is first shaped {4,1,3}. The axis tensor
  // must win over that attribute, and the output is resized by hand to the {2,5,3} that axis 1
  // needs.
  ConcatFixture<float> f(dims, 0);
  TensorZent axis;
  test::SetTensor(&axis, {1}, std::vector<int32_t>{1});
  f.p.axis_tensor = &axis;
  f.out.Resize({2, 5, 3});
  EXPECT_EQ(f.Run(), NaiveConcat(f.values, dims, 1));
}

TEST(ConcatCompute, IntegerAndBoolElements) {
  test::ScopedDevice dev;
  const std::vector<std::vector<int64_t>> dims = {{2, 3}, {2, 1}, {2, 2}};
  ConcatFixture<int32_t> i32(dims, 1);
  EXPECT_EQ(i32.Run(), NaiveConcat(i32.values, dims, 1));
  ConcatFixture<int64_t> i64(dims, -1);
  EXPECT_EQ(i64.Run(), NaiveConcat(i64.values, dims, 1));
  // The first input becomes false, true, true and the second is all true, so the join is one false
  // followed by eight trues.
  ConcatFixture<bool> flags({{1, 3}, {2, 3}}, 0);
  EXPECT_EQ(flags.Run(), NaiveConcat(flags.values, {{1, 3}, {2, 3}}, 0));
}

TEST(ConcatCompute, EmptyInputsAreSkipped) {
  test::ScopedDevice dev;
  for (int axis : {0, 1}) {
    std::vector<std::vector<int64_t>> dims = {{2, 3}, {2, 3}};
    // The first input loses all its elements but stays in the list, so the output must be exactly
    // the second input's values.
    dims[0][axis] = 0;
    ConcatFixture<float> f(dims, axis);
    EXPECT_EQ(f.Run(), f.values[1]);
  }
}

TEST(ConcatComputeDeathTest, FatalCases) {
  test::ScopedDevice dev;
  ConcatParam none;
  TensorZent out;
  none.output = &out;
  EXPECT_DEATH(test::ArmKernel("concat", PrecisionType::kAny, none)->Launch(),
               test::LiteralPattern("Check failed: (inputs.size() >= 1): 0!>=1"));

  ConcatFixture<float> mixed({{1, 2}, {1, 2}}, 0);
  // Asking for int32_t data changes this tensor's precision while the other input stays float.
  // Both types take 4 bytes, so the type alone differs.
  mixed.tensors[1].mutable_data<int32_t>();
  EXPECT_DEATH(mixed.Run(),
               test::LiteralPattern("Check failed: type == tensor->precision(): The precision of "
                                    "concat inputs should be same."));

  ConcatFixture<int8_t> int8({{1, 2}, {1, 2}}, 0);
  EXPECT_DEATH(int8.Run(), test::LiteralPattern("Concat does not implement for the input type:2"));

  // Float is joined elsewhere in these tests, but with no elements in any input the run ends in
  // the unsupported type message.
  ConcatFixture<float> empty({{0, 2}, {0, 2}}, 0);
  EXPECT_DEATH(empty.Run(), test::LiteralPattern("Concat does not implement for the input type:1"));

  // An input with elements but no data is not read.
  ConcatFixture<float> unwritten({{1, 2}, {1, 2}}, 1);
  TensorZent bare;
  bare.Resize({1, 2});
  unwritten.p.x[0] = &bare;
  unwritten.out.Resize({1, 4});
  EXPECT_DEATH(
      unwritten.Run(),
      test::LiteralPattern("concat input {1,2} holds fewer bytes than its elements of 4 bytes"));
}

// A reshape of an empty tensor leaves an extent of -1, which the shape
// inference adds into the output's: the join would overrun the output.
TEST(ConcatComputeDeathTest, InputsThatDoNotFitTheOutput) {
  test::ScopedDevice dev;
  for (int axis : {0, 1}) {
    ConcatFixture<float> f({{6, 4}, {6, 4}}, axis);
    // The sum still matches the output, 6 + (-1) = 5 on axis 0 and 4 + (-1) = 3 on axis 1, so
    // comparing totals would not catch it. The first input alone is already larger than the
    // output.
    f.tensors[1].Resize(axis == 0 ? DDim({-1, 4}) : DDim({6, -1}));
    f.out.Resize(axis == 0 ? DDim({5, 4}) : DDim({6, 3}));
    EXPECT_DEATH(f.Run(), test::LiteralPattern("has a negative extent")) << axis;
  }
  // Two inputs of 2 rows need 4, and the output is cut to 3. The next case has the right joined
  // extent, 3 + 3 = 6, but 2 rows against the output's 1.
  ConcatFixture<float> wide({{2, 3}, {2, 3}}, 0);
  wide.out.Resize({3, 3});
  EXPECT_DEATH(wide.Run(), test::LiteralPattern("concat inputs join 4 along axis 0, more than"));
  ConcatFixture<float> off({{2, 3}, {2, 3}}, 1);
  off.out.Resize({1, 6});
  EXPECT_DEATH(off.Run(), test::LiteralPattern("does not match the output {1,6} off axis 1"));
}

TEST(ConcatCompute, StrideNumel) {
  // Entry i is the product of the extents from i to the end: 2 x 3 x 4 = 24, 3 x 4 = 12, then 4.
  EXPECT_EQ(kernels::arm::stride_numel(DDim({2, 3, 4})), (std::vector<int64_t>{24, 12, 4}));
  EXPECT_EQ(kernels::arm::stride_numel(DDim({5})), (std::vector<int64_t>{5}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

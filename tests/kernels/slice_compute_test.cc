// The ARM slice kernel over its ten aliases: bounds from the attributes,
// from int32, int64 and int8 tensors, from tensor lists and from a tensor
// array read at each launch (also after the array grew), the decrease
// rules, the tensor-array input paths, and the fatal checks with their
// texts.
#include "kernels/arm/slice_compute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/slice.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using operators::SliceParam;

const Place kArmFloat(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Each value equals its flat position, so an expected output reads directly as the list of
// positions copied.
template <typename T>
std::vector<T> Iota(size_t n) {
  std::vector<T> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<T>(i);
  return v;
}

template <typename T>
TensorZent Tensor(const std::vector<int64_t>& dims, const std::vector<T>& values) {
  TensorZent t;
  test::SetTensor<T>(&t, dims, values);
  return t;
}

// Runs the kernel of `alias` on the record once.
void Launch(const SliceParam& p, const std::string& alias = "def") {
  std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("slice", kArmFloat, alias);
  // A fatal assertion in a helper returns from the helper only; the calling test carries on and
  // its own expectations then fail as well.
  ASSERT_NE(k, nullptr);
  k->SetParam(p);
  k->Launch();
}

// The record keeps bare pointers to x and out, so both must outlive every launch made with it.
SliceParam Record(const TensorZent* x, TensorZent* out, std::vector<int> axes,
                  std::vector<int> starts, std::vector<int> ends) {
  SliceParam p;
  p.X = x;
  p.Out = out;
  // Must come before axes is moved from, since its size cannot be relied on afterwards. Each axis
  // gets flag 1; tests that need -1 overwrite it.
  p.infer_flags.assign(axes.size(), 1);
  p.axes = std::move(axes);
  p.starts = std::move(starts);
  p.ends = std::move(ends);
  return p;
}

TEST(SliceCompute, BoxesAndDecreases) {
  test::ScopedDevice dev;
  const TensorZent x46 = Tensor<float>({4, 6}, Iota<float>(24));
  TensorZent out;
  // On an extent of 6, start -3 becomes 3 and end 100 is cut to 6, leaving columns 3, 4 and 5 of
  // each row.
  Launch(Record(&x46, &out, {1}, {-3}, {100}));
  EXPECT_EQ(out.dims(), DDim({4, 3}));
  EXPECT_EQ(test::Values<float>(out),
            std::vector<float>({3, 4, 5, 9, 10, 11, 15, 16, 17, 21, 22, 23}));
  EXPECT_EQ(out.precision(), PrecisionType::kFloat);

  // The last row through the one-element decrease form.
  const TensorZent x52 = Tensor<float>({5, 2}, Iota<float>(10));
  // Start -1 becomes row 4 while end 0 would lie before it. With flag -1 and the axis in
  // decrease_axis, the pair means the single last row, and {1, 2} shrinks to {2}. The death test
  // runs the same bounds without decrease_axis and expects a fatal check.
  SliceParam last = Record(&x52, &out, {0}, {-1}, {0});
  last.infer_flags = {-1};
  last.decrease_axis = {0};
  Launch(last);
  EXPECT_EQ(out.dims(), DDim({2}));
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({8, 9}));

  // Every axis decreased: {1}.
  SliceParam point = Record(&x46, &out, {0, 1}, {2, 5}, {3, 6});
  point.infer_flags = {1, 1};
  point.decrease_axis = {0, 1};
  Launch(point);
  EXPECT_EQ(out.dims(), DDim({1}));
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({17}));

  // An axis repeated: the second entry cuts what the first left.
  Launch(Record(&x46, &out, {1, 1}, {1, 1}, {5, 3}));
  EXPECT_EQ(out.dims(), DDim({4, 2}));
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 2, 7, 8, 13, 14, 19, 20}));

  // An axis of extent 0 is skipped and stays 0.
  const TensorZent empty = Tensor<float>({0, 3}, {});
  // On axis 0 no end could be greater than the start, so without the skip the bounds check would
  // be fatal. Axis 1 is still cut, from 3 to 1.
  Launch(Record(&empty, &out, {0, 1}, {0, 1}, {1, 2}));
  EXPECT_EQ(out.dims(), DDim({0, 1}));
}

// Each alias copies its own element type and records it on Out.
TEST(SliceCompute, EveryAliasCopiesItsElementType) {
  test::ScopedDevice dev;
  const std::vector<int64_t> dims = {3, 4};
  const TensorZent f = Tensor<float>(dims, Iota<float>(12));
  const TensorZent i32 = Tensor<int32_t>(dims, Iota<int32_t>(12));
  const TensorZent i64 = Tensor<int64_t>(dims, Iota<int64_t>(12));
  TensorZent b;
  b.Resize(dims);
  // std::vector<bool> packs its bits and has no array of bool to copy from, so the cells are
  // written through the tensor's own memory and read back the same way below.
  bool* bd = b.mutable_data<bool>();
  for (int i = 0; i < 12; ++i) bd[i] = (i % 3) == 1;
  // One output serves every alias, so each launch has to replace the shape and precision left by
  // the one before.
  TensorZent out;
  for (const char* alias : {"def", "float_i64_starts_ends"}) {
    Launch(Record(&f, &out, {1}, {1}, {3}), alias);
    EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 2, 5, 6, 9, 10})) << alias;
  }
  Launch(Record(&i32, &out, {1}, {1}, {3}), "int32_slice");
  EXPECT_EQ(out.precision(), PrecisionType::kInt32);
  EXPECT_EQ(test::Values<int32_t>(out), std::vector<int32_t>({1, 2, 5, 6, 9, 10}));
  Launch(Record(&i64, &out, {0}, {1}, {2}), "def_int64");
  EXPECT_EQ(out.precision(), PrecisionType::kInt64);
  EXPECT_EQ(test::Values<int64_t>(out), std::vector<int64_t>({4, 5, 6, 7}));
  Launch(Record(&b, &out, {1}, {0}, {2}), "bool_slice");
  EXPECT_EQ(out.precision(), PrecisionType::kBool);
  const bool* ob = out.data<bool>();
  // Cells 1, 4, 7 and 10 are true. Columns 0 and 1 take cells 0, 1, 4, 5, 8 and 9, so only the
  // second and third values are true.
  EXPECT_EQ(std::vector<bool>(ob, ob + out.numel()),
            std::vector<bool>({false, true, true, false, false, false}));
}

TEST(SliceCompute, BoundsFromTensorsAndLists) {
  test::ScopedDevice dev;
  const TensorZent x = Tensor<float>({4, 2}, Iota<float>(8));
  TensorZent out;
  const TensorZent s64 = Tensor<int64_t>({1}, {1});
  const TensorZent e32 = Tensor<int32_t>({1}, {3});
  // The starts and ends attributes stay empty, so both bounds have to come from the tensors. Their
  // types are mixed on purpose of coverage: an int64 start with an int32 end.
  SliceParam p = Record(&x, &out, {0}, {}, {});
  p.StartsTensor = &s64;
  p.EndsTensor = &e32;
  Launch(p);
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({2, 3, 4, 5}));

  // An int64 end far beyond int32 still means "to the end".
  const TensorZent far = Tensor<int64_t>({1}, {int64_t{1} << 40});
  p.EndsTensor = &far;
  Launch(p);
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({2, 3, 4, 5, 6, 7}));

  // An int8 tensor is read by its own precision (after a warning).
  const TensorZent e8 = Tensor<int8_t>({1}, {2});
  p.EndsTensor = &e8;
  Launch(p);
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({2, 3}));

  // Lists of one-element tensors, one per axis.
  const TensorZent s0 = Tensor<int32_t>({1}, {2});
  const TensorZent s1 = Tensor<int64_t>({1}, {1});
  const TensorZent e0 = Tensor<int64_t>({1}, {4});
  const TensorZent e1 = Tensor<int32_t>({1}, {2});
  // Rows [2, 4) and column [1, 2) pick positions 5 and 7. Each list mixes int32 and int64, so
  // every element must be read by its own precision.
  SliceParam lists = Record(&x, &out, {0, 1}, {}, {});
  lists.StartsTensorList = {&s0, &s1};
  lists.EndsTensorList = {&e0, &e1};
  Launch(lists);
  EXPECT_EQ(out.dims(), DDim({2, 1}));
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({5, 7}));
}

// A StartsTensorList naming a tensor array: the array is read at each
// launch, so elements written (and moved) after attach count.
TEST(SliceCompute, BoundArrayGrownAfterAttachIsReadAtLaunch) {
  test::ScopedDevice dev;
  // Only the starts come from the array; the ends are the attributes {4, 2}.
  test::OpHarness h(test::MakeOp("slice")
                        .Input("Input", {"x"})
                        .Input("StartsTensorList", {"sa"})
                        .Output("Out", {"y"})
                        .SetInts("axes", {0, 1})
                        .SetInts("ends", {4, 2}));
  h.AddTensor({"x", {4, 2}, {}, {0, 1, 2, 3, 4, 5, 6, 7}});
  h.AddTensor({"y", {}});
  TensorArray* sa = h.AddTensorArray(
      "sa", {{"", {1}, {}, {0}, PrecisionType::kInt32}, {"", {1}, {}, {0}, PrecisionType::kInt32}});
  ASSERT_TRUE(h.Attach());
  std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("slice", kArmFloat, "def");
  ASSERT_NE(k, nullptr);
  // The record is bound once, and the second launch below reuses it. Element pointers collected at
  // this point would no longer be valid after the array grows.
  h.op()->BindParamToKernel(k.get());
  // Both starts are still 0, so the first launch copies all of X.
  k->Launch();
  EXPECT_EQ(test::Values<float>(*h.tensor("y")), std::vector<float>({0, 1, 2, 3, 4, 5, 6, 7}));
  // The array grows (its elements move) and is then trimmed back by a
  // rewrite, as a write_to_array loop leaves it.
  sa->reserve(sa->capacity() * 4 + 8);
  sa->emplace_back();
  // Back to two elements, since there must be one start per axis.
  sa->pop_back();
  test::SetTensor<int32_t>(&(*sa)[0], {1}, {2});
  // The second start changes from int32 to int64, so its precision, like its value, must be read
  // again at the launch.
  test::SetTensor<int64_t>(&(*sa)[1], {1}, {1});
  k->Launch();
  EXPECT_EQ(h.dims("y"), DDim({2, 1}));
  EXPECT_EQ(test::Values<float>(*h.tensor("y")), std::vector<float>({5, 7}));
}

TEST(SliceCompute, TensorArrayInput) {
  test::ScopedDevice dev;
  TensorArray in(5);
  for (int i = 0; i < 5; ++i) {
    test::SetTensor<float>(&in[i], {2},
                           {static_cast<float>(10 * i), static_cast<float>(10 * i + 1)});
    // The LoD carries the element's number, so a copied element can be traced to its source.
    in[i].set_lod({{0, static_cast<uint64_t>(i)}});
  }
  TensorArray out_array;
  SliceParam p;
  p.XTensorList = &in;
  p.OutTensorList = &out_array;
  p.axes = {0};
  // On an array the bounds count elements: -2 of 5 becomes 3, so the run is elements 3 and 4.
  p.starts = {-2};
  p.ends = {5};
  p.infer_flags = {1};
  Launch(p, "array_def");
  // The output array started empty, so the kernel sizes it. A fatal assertion is needed here
  // because the lines below index into it.
  ASSERT_EQ(out_array.size(), 2u);
  EXPECT_EQ(test::Values<float>(out_array[0]), std::vector<float>({30, 31}));
  EXPECT_EQ(test::Values<float>(out_array[1]), std::vector<float>({40, 41}));
  EXPECT_EQ(out_array[1].lod(), LoD({{0, 4}}));

  // A tensor output takes the first element of the run.
  TensorZent out;
  p.OutTensorList = nullptr;
  p.Out = &out;
  Launch(p, "array_def");
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({30, 31}));

  // An element without memory leaves the output element's data, with the LoD.
  TensorArray holes(2);
  holes[1].set_lod({{0, 9}});
  TensorArray kept(1);
  test::SetTensor<float>(&kept[0], {1}, {5});
  p.XTensorList = &holes;
  p.OutTensorList = &kept;
  p.Out = nullptr;
  p.starts = {1};
  p.ends = {2};
  Launch(p, "array_def");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(test::Values<float>(kept[0]), std::vector<float>({5}));
  EXPECT_EQ(kept[0].lod(), LoD({{0, 9}}));
}

TEST(SliceComputeDeathTest, FatalChecks) {
  test::ScopedDevice dev;
  const TensorZent x52 = Tensor<float>({5, 2}, Iota<float>(10));
  const TensorZent x66 = Tensor<float>({6, 6}, Iota<float>(36));
  const TensorZent x03 = Tensor<float>({0, 3}, {});
  const TensorZent two = Tensor<int32_t>({2}, {0, 1});
  const TensorZent f1 = Tensor<float>({1}, {1});
  TensorZent out;
  struct Row {
    std::string label;
    SliceParam p;
    std::string alias;
    // The exact text as printed. It goes through LiteralPattern because its parentheses and
    // brackets would otherwise act as regular expression syntax.
    std::string fatal;
  };
  // Start -1 becomes 4, and without a decreased axis end 0 is taken as it stands, hence "0!>4" in
  // the message.
  SliceParam no_decrease = Record(&x52, &out, {0}, {-1}, {0});
  no_decrease.infer_flags = {-1};
  // The axis of extent 0 is skipped by the cut, so it is still 0 when the decrease demands 1.
  SliceParam zero_decreased = Record(&x03, &out, {0}, {0}, {1});
  zero_decreased.decrease_axis = {0};
  SliceParam two_starts = Record(&x52, &out, {0}, {}, {1});
  two_starts.StartsTensor = &two;
  SliceParam list_shape = Record(&x52, &out, {0}, {}, {1});
  list_shape.StartsTensorList = {&two};
  SliceParam float_bound = Record(&x52, &out, {0}, {}, {1});
  float_bound.StartsTensor = &f1;
  // Two decrease entries against the single flag that Record sets for one axis.
  SliceParam long_decrease = Record(&x52, &out, {0}, {0}, {1});
  long_decrease.decrease_axis = {0, 1};
  SliceParam bad_decrease = Record(&x52, &out, {0}, {0}, {1});
  bad_decrease.decrease_axis = {4};
  // Numbers in the texts are those after clamping: start 6 with end 7 on an extent of 6 reports 6
  // against 6. In the last row 10 floats fill 40 bytes, while 10 int64 elements would need 80.
  const std::vector<Row> rows = {
      {"end at or before start", no_decrease, "def",
       "Check failed: (end > start): 0!>4 end should greater than start"},
      {"start at the extent", Record(&x66, &out, {0}, {6}, {7}), "def",
       "Check failed: (end > start): 6!>6 end should greater than start"},
      {"decreased axis of extent 0", zero_decreased, "def",
       "Check failed: (out_dims[decrease_axis[i]] == 1): 0!==1 decrease dim should be 1"},
      {"decreased axis of extent 2",
       [&] {
         // [0, 2) leaves two rows, and a decreased axis must be left with exactly one.
         SliceParam p = Record(&x52, &out, {0}, {0}, {2});
         p.decrease_axis = {0};
         return p;
       }(),
       "def", "(out_dims[decrease_axis[i]] == 1): 2!==1 decrease dim should be 1"},
      {"two starts for one axis", two_starts, "def",
       "Check failed: (starts.size() == axes.size()): 2!==1 The size of starts must be equal to "
       "the size of axes."},
      {"missing end", Record(&x52, &out, {0}, {0}, {}), "def",
       "Check failed: (ends.size() == axes.size()): 0!==1 The size of ends must be equal to the "
       "size of axes."},
      {"list tensor of two values", list_shape, "def",
       "Check failed: (tensor->dims() == DDim({1})): {2}!=={1} shape of dim tensor should be [1]"},
      {"float bound tensor", float_bound, "def", "must hold int32 or int64 values, not float"},
      {"no axis", Record(&x52, &out, {}, {}, {}), "def", "slice names no axis"},
      {"axis outside the rank", Record(&x52, &out, {2}, {0}, {1}), "def",
       "slice axis 2 outside [0, 2)"},
      {"decrease longer than infer_flags", long_decrease, "def",
       "decrease_axis has more entries than infer_flags"},
      {"decrease outside the rank", bad_decrease, "def", "decrease axis 4 outside [0, 2)"},
      {"float data read as int64", Record(&x52, &out, {0}, {0}, {1}), "def_int64",
       "slice Input {5,2} holds fewer bytes than its elements of 8 bytes"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_DEATH(Launch(r.p, r.alias), test::LiteralPattern(r.fatal));
  }
}

TEST(SliceComputeDeathTest, TensorArrayRunOutsideTheArray) {
  test::ScopedDevice dev;
  TensorArray in(3);
  TensorArray out_array;
  SliceParam p;
  p.XTensorList = &in;
  p.OutTensorList = &out_array;
  p.axes = {0};
  // Start 3 equals the array's size and end 5 is cut to 3, so the run is empty and the message
  // shows 3 against 3.
  p.starts = {3};
  p.ends = {5};
  p.infer_flags = {1};
  EXPECT_DEATH(Launch(p, "array_def"),
               test::LiteralPattern("(end > start): 3!>3 end should greater than start"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

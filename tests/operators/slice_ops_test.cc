// The slicing operators: slice, strided_slice, crop and crop_tensor attach
// their arguments, infer output shapes from the attributes and tensors, and
// end on the stated fatal checks; slice's shape cache watches its tensors.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "operators/params/slice.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Checks the output shapes of four slicing operators, the bounds they accept as attributes or
// tensors, and the messages on which they stop. Builders create a definition from attribute lists,
// and inputs such as Y, Shape or StartsTensor are chained on per case. Most checks are table rows
// handed to ExpectOpCase. Tests that need tensor arrays, repeated inference or the attached record
// use an OpHarness, where tensors must be added before Attach and InferShape comes after it. The
// precision constants mark specs that hold integer data, since a spec without one is float.
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

// Sets starts and ends even when the lists are empty. Cases that take their bounds from tensors
// build the definition by hand, so that those attributes are truly absent.
mw::OpDef Slice(std::vector<int32_t> axes, std::vector<int32_t> starts, std::vector<int32_t> ends) {
  return MakeOp("slice")
      .Input("Input", {"x"})
      .Output("Out", {"y"})
      .SetInts("axes", axes)
      .SetInts("starts", starts)
      .SetInts("ends", ends);
}

// Shared output spec with no dims and no LoD. A case that needs to see whether Out was left alone
// lists its own y with preset values instead.
const TensorSpec kY{"y", {}};

TEST(SliceOp, OutputShapes) {
  // The LoD lets a row show whether it is passed on: slicing axis 1 copies it to Out, slicing axis
  // 0 does not.
  const TensorSpec x45{"x", {4, 5}, {{0, 4}}};
  const TensorSpec x5{"x", {5}};
  // Negative bounds have the extent added: on 5 elements -3 and -1 become 2 and 4, giving 2.
  // Bounds are then held inside the axis, so an end of 100 acts as 5 and a start of -10 as 0. A
  // start past the end gives 0, not a failure. An infer flag of -1 makes the extent -1 even when
  // the bound tensors hold values. Dropping the last remaining axis leaves {1}, and "decrease
  // drops every 0" shows that an extent of 0 on an axis not listed is removed too.
  const std::vector<OpCase> cases = {
      {"columns 1..3", Slice({1}, {1}, {3}), {x45, kY}, {{"y", {4, 2}, {{0, 4}}}}},
      {"negative bounds", Slice({0}, {-3}, {-1}), {x5, kY}, {{"y", {2}}}},
      {"end beyond", Slice({0}, {0}, {100}), {x5, kY}, {{"y", {5}}}},
      {"start before", Slice({0}, {-10}, {3}), {x5, kY}, {{"y", {3}}}},
      {"start past the end gives 0", Slice({1}, {4}, {2}), {x45, kY}, {{"y", {4, 0}, {{0, 4}}}}},
      {"infer flag -1",
       Slice({1}, {1}, {3}).SetInts("infer_flags", {-1}),
       {x45, kY},
       {{"y", {4, -1}, {{0, 4}}}}},
      {"infer flag 1",
       Slice({1}, {1}, {3}).SetInts("infer_flags", {1}),
       {x45, kY},
       {{"y", {4, 2}, {{0, 4}}}}},
      {"decrease",
       Slice({1}, {2}, {3}).SetInts("decrease_axis", {1}),
       {x45, kY},
       {{"y", {4}, {{0, 4}}}}},
      {"decrease to nothing",
       Slice({0}, {2}, {3}).SetInts("decrease_axis", {0}),
       {x5, kY},
       {{"y", {1}}}},
      {"extent 0 and -1 stay",
       Slice({0, 1}, {1, 1}, {2, 2}),
       {{"x", {0, -1}}, kY},
       {{"y", {0, -1}}}},
      {"decrease drops every 0",
       Slice({0}, {1}, {2}).SetInts("decrease_axis", {0}),
       {{"x", {2, 0, 3}}, kY},
       {{"y", {3}}}},
      {"axis 0 keeps Out's LoD",
       Slice({0, 1}, {0, 0}, {2, 2}),
       {x45, {"y", {}, {{0, 1}}}},
       {{"y", {2, 2}, {{0, 1}}}}},
      {"bounds from tensors",
       MakeOp("slice")
           .Input("Input", {"x"})
           .Input("StartsTensor", {"s"})
           .Input("EndsTensor", {"e"})
           .Output("Out", {"y"})
           .SetInts("axes", {1})
           .SetInts("infer_flags", {-1}),
       {x45, kY, {"s", {1}, {}, {1}, kI32}, {"e", {1}, {}, {3}, kI64}},
       {{"y", {4, -1}, {{0, 4}}}}},
      {"rank 6",
       Slice({5}, {1}, {2}),
       {{"x", {1, 2, 1, 2, 1, 3}}, kY},
       {{"y", {1, 2, 1, 2, 1, 1}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SliceOpDeathTest, FatalChecks) {
  const TensorSpec x45{"x", {4, 5}};
  // Sets no infer_flags, so axis 1 counts as known and its bounds are wanted as attributes. The
  // output table has a similar definition with a flag of -1, and that one passes.
  const mw::OpDef tensor_bounds = MakeOp("slice")
                                      .Input("Input", {"x"})
                                      .Input("StartsTensor", {"s"})
                                      .Input("EndsTensor", {"e"})
                                      .Output("Out", {"y"})
                                      .SetInts("axes", {1});
  const TensorSpec s{"s", {1}, {}, {1}, kI32};
  const TensorSpec e{"e", {1}, {}, {3}, kI32};
  // "starts count" lists 2 axes but 1 start. In "negative axis" the text reads -1!<2: a negative
  // axis is refused by the same check as one that is too large. "decrease of extent 2" fails
  // because 1 to 3 leaves two elements, and only an extent of 1 may be dropped. In "decrease
  // longer than infer_flags" two entries meet the single flag that belongs to the one sliced axis.
  // Rank 7 is the first one refused; the table above passes with rank 6.
  const std::vector<OpCase> cases = {
      {"no axis",
       Slice({}, {}, {}),
       {x45, kY},
       {},
       {},
       "Check failed: !param_.axes.empty(): slice names no axis"},
      {"starts count",
       Slice({0, 1}, {0}, {1, 1}),
       {x45, kY},
       {},
       {},
       "Check failed: (starts_size == param_.axes.size()): 1!==2 The size of starts must be equal "
       "to the size of axes."},
      {"ends count",
       Slice({0}, {0}, {}),
       {x45, kY},
       {},
       {},
       "The size of ends must be equal to the size of axes."},
      {"negative axis",
       Slice({-1}, {0}, {1}),
       {x45, kY},
       {},
       {},
       "Check failed: (param_.axes[i] < in_dims.size()): -1!<2 The index of dimension in axes "
       "must be less than the size of input shape."},
      {"decrease of extent 2",
       Slice({1}, {1}, {3}).SetInts("decrease_axis", {1}),
       {x45, kY},
       {},
       {},
       "Check failed: (out_dims[decrease_axis[i]] == 1): 2!==1 decrease dim should be 1"},
      {"decrease outside the rank",
       Slice({1}, {1}, {2}).SetInts("decrease_axis", {2}),
       {x45, kY},
       {},
       {},
       "decrease axis 2 outside [0, 2)"},
      {"decrease longer than infer_flags",
       Slice({1}, {1}, {2}).SetInts("decrease_axis", {0, 1}),
       {x45, kY},
       {},
       {},
       "decrease_axis has more entries than infer_flags"},
      {"no start for a known axis",
       tensor_bounds,
       {x45, kY, s, e},
       {},
       {},
       "slice has no start or end for axis 1"},
      {"rank 7",
       Slice({0}, {0}, {1}),
       {{"x", {1, 1, 1, 1, 1, 1, 1}}, kY},
       {},
       {},
       "Check failed: (param_.X->dims().size() < 7u): 7!<7 The rank of input X should be less than "
       "7"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SliceOp, TensorArraysAndBoundLists) {
  // An array input: bound as the array, and shape inference does nothing.
  OpHarness h(MakeOp("slice")
                  .Input("Input", {"arr"})
                  .Input("StartsTensorList", {"sa"})
                  .Input("EndsTensorList", {"e0"})
                  .Output("Out", {"y"})
                  .SetInts("axes", {0}));
  // The pointer is kept so that the record can be compared with the very array added here.
  TensorArray* arr = h.AddTensorArray("arr", {{"", {2}}, {"", {3}}});
  // The starts come as a tensor array and the ends below as a plain tensor, under arguments of the
  // same kind. The record must sort them into different fields.
  const TensorArray* sa = h.AddTensorArray("sa", {{"", {1}, {}, {1}, kI64}});
  h.AddTensor({"e0", {1}, {}, {2}, kI32});
  // The odd extent 7 is a marker. Neither input element has it, so finding it again after
  // InferShape shows that Out was not touched.
  h.AddTensor({"y", {7}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({7}));
  const operators::SliceParam& p = h.KernelParam<operators::SliceParam>();
  EXPECT_EQ(p.XTensorList, arr);
  // With an array input the plain tensor pointer stays null, so code reading the record has to
  // look at XTensorList first.
  EXPECT_EQ(p.X, nullptr);
  EXPECT_EQ(p.Out, h.tensor("y"));
  // The array goes to StartsTensorArray and leaves StartsTensorList empty, whereas the plain
  // tensor e0 lands in the EndsTensorList vector.
  EXPECT_EQ(p.StartsTensorArray, sa);
  EXPECT_TRUE(p.StartsTensorList.empty());
  EXPECT_EQ(p.EndsTensorList, std::vector<const TensorZent*>{h.tensor("e0")});
  // The definition sets no flags; attaching supplies a 1 for the one axis.
  EXPECT_EQ(p.infer_flags, std::vector<int>{1});
  EXPECT_EQ(h.op()->OpDebugName(), "slice");
}

TEST(SliceOpDeathTest, AnEmptyStartsArray) {
  OpHarness h(MakeOp("slice")
                  .Input("Input", {"x"})
                  .Input("StartsTensorList", {"sa"})
                  .Output("Out", {"y"})
                  .SetInts("axes", {0})
                  .SetInts("ends", {1}));
  h.AddTensor({"x", {3}});
  h.AddTensor({"y", {}});
  // An array without elements. It must exist under this name, or the test would not reach the
  // check on its size.
  h.AddTensorArray("sa");
  // The failure is expected from Attach itself, before any shape call, so the tensors are added
  // outside the death statement.
  EXPECT_DEATH(h.Attach(), test::LiteralPattern("StartsTensorList size can't be zero"));
}

// Out's LoD serves as the probe here, because the dims alone can't tell a cached result from one
// computed again with the same answer.
TEST(SliceOp, TheShapeCacheReinfersOnlyWhenInputDimsChange) {
  OpHarness h(Slice({0}, {1}, {3}));
  h.AddTensor({"x", {4, 5}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  // The first call computes 3 - 1 = 2 rows and fills the cache, while Out still has no LoD. That
  // empty LoD is what a later hit restores.
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({2, 5}));
  // Axis 0 leaves Out's LoD alone, so only a cache hit puts the cached
  // (empty) LoD back.
  h.tensor("y")->set_lod({{0, 2}});
  h.InferShape();
  EXPECT_TRUE(h.lod("y").empty());
  // The hit above cleared the LoD, so it has to be set again before the miss is tested.
  h.tensor("y")->set_lod({{0, 2}});
  // Changing X's dims forces a fresh inference. Rows 1 to 3 still give 2, the width becomes 3, and
  // the LoD set just before survives because axis 0 doesn't write it.
  h.tensor("x")->Resize({6, 3});
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({2, 3}));
  EXPECT_EQ(h.lod("y"), LoD({{0, 2}}));
}

// The four lists are expected to have one entry per axis. The fatal table passes lists of
// differing lengths on purpose.
mw::OpDef Strided(std::vector<int32_t> axes, std::vector<int32_t> starts, std::vector<int32_t> ends,
                  std::vector<int32_t> strides) {
  return MakeOp("strided_slice")
      .Input("Input", {"x"})
      .Output("Out", {"y"})
      .SetInts("axes", axes)
      .SetInts("starts", starts)
      .SetInts("ends", ends)
      .SetInts("strides", strides);
}

TEST(StridedSliceOp, OutputShapes) {
  const TensorSpec x10{"x", {10}};
  // "step 2" visits 1, 3, 5 and 7, so the extent is 4. Going backwards, 5 to 2 visits 5, 4, 3 and
  // leaves the end out. With a negative stride an end of -1 reaches through index 0 and is not
  // read as 9, so -1 to -1 covers all 10 elements. A start of -1 with an end of 0 and stride 1
  // selects the last element, which can then be dropped. A StartsTensor makes both extents -1,
  // even on axis 0, which is not sliced. In the rank 4 row, axis 3 visits 4 and 1.
  const std::vector<OpCase> cases = {
      {"step 2", Strided({0}, {1}, {8}, {2}), {x10, kY}, {{"y", {4}}}},
      {"reversed whole", Strided({0}, {-1}, {-11}, {-1}), {x10, kY}, {{"y", {10}}}},
      {"end -1 backwards", Strided({0}, {-1}, {-1}, {-1}), {x10, kY}, {{"y", {10}}}},
      {"backwards 5 to 2", Strided({0}, {5}, {2}, {-1}), {x10, kY}, {{"y", {3}}}},
      {"backwards step 2", Strided({0}, {5}, {1}, {-2}), {x10, kY}, {{"y", {2}}}},
      {"both beyond the axis", Strided({0}, {12}, {20}, {1}), {x10, kY}, {{"y", {0}}}},
      {"infer flag -1",
       Strided({0}, {1}, {8}, {0}).SetInts("infer_flags", {-1}),
       {x10, kY},
       {{"y", {-1}}}},
      {"one element, dropped",
       Strided({0}, {-1}, {0}, {1}).SetInts("infer_flags", {-1}).SetInts("decrease_axis", {0}),
       {{"x", {10, 3}}, kY},
       {{"y", {3}}}},
      {"every axis dropped",
       Strided({0, 1}, {0, 0}, {1, 1}, {1, 1}).SetInts("decrease_axis", {0, 1}),
       {{"x", {1, 1}}, kY},
       {{"y", {1}}}},
      {"StartsTensor: unknown extents",
       Strided({1}, {0}, {1}, {1}).Input("StartsTensor", {"s"}),
       {{"x", {4, 5}}, kY, {"s", {1}, {}, {2}, kI32}},
       {{"y", {-1, -1}}}},
      {"rank 4 two axes",
       Strided({1, 3}, {0, 4}, {3, 0}, {2, -3}),
       {{"x", {2, 3, 4, 7}}, kY},
       {{"y", {2, 2, 4, 2}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(StridedSliceOp, AttachFillsInferFlags) {
  OpHarness h(Strided({0}, {1}, {8}, {2}));
  h.AddTensor({"x", {10}});
  h.AddTensor(kY);
  ASSERT_TRUE(h.Attach());
  const operators::StridedSliceParam& p = h.KernelParam<operators::StridedSliceParam>();
  // The definition has no infer_flags, so attaching adds a 1 for the single axis.
  EXPECT_EQ(p.infer_flags, std::vector<int>{1});
  // Stays false because the bounds were given as attributes and no bound tensor was named.
  EXPECT_FALSE(p.bounds_from_tensors);
  EXPECT_EQ(h.op()->OpDebugName(), "strided_slice");
}

TEST(StridedSliceOpDeathTest, FatalChecks) {
  const TensorSpec x10{"x", {10}};
  // "empty walk" has equal bounds inside the axis and is fatal, while bounds both beyond the axis
  // give an extent of 0 in the table above. A stride of 0 is fatal here, but the same stride
  // passes there under an infer flag of -1. An extent of -1 can't be dropped, since dropping needs
  // exactly 1. Flags that are given explicitly must match the axes: two for one axis is refused,
  // not cut short.
  const std::vector<OpCase> cases = {
      {"empty walk",
       Strided({0}, {2}, {2}, {1}),
       {x10, kY},
       {},
       {},
       "Check failed: (zero_dim_condition == false): 1!==0 The start index and end index are "
       "invalid for their corresponding stride."},
      {"stride 0",
       Strided({0}, {1}, {8}, {0}),
       {x10, kY},
       {},
       {},
       "Check failed: (stride_index != 0): 0!!=0 stride index in StridedSlice operator is 0."},
      {"negative axis",
       Strided({-1}, {1}, {8}, {1}),
       {x10, kY},
       {},
       {},
       "Check failed: (axes_index < in_dims.size()): -1!<1 axes_index: -1 should be less than "
       "in_dims.size(): 1."},
      {"ends count",
       Strided({0}, {1}, {}, {1}),
       {x10, kY},
       {},
       {},
       "Check failed: (param_.axes.size() == ends_size): 1!==0 axes.size(): 1 is not equal to "
       "ends_size: 0"},
      {"infer_flags count",
       Strided({0}, {1}, {8}, {1}).SetInts("infer_flags", {1, 1}),
       {x10, kY},
       {},
       {},
       "strided_slice needs one start, end, stride and infer flag per axis"},
      {"decrease outside the rank",
       Strided({0}, {1}, {2}, {1}).SetInts("decrease_axis", {3}),
       {x10, kY},
       {},
       {},
       "decrease axis 3 outside [0, 1)"},
      {"decrease of an unknown extent",
       Strided({1}, {0}, {1}, {1}).Input("StartsTensor", {"s"}).SetInts("decrease_axis", {1}),
       {{"x", {4, 5}}, kY, {"s", {1}, {}, {2}, kI32}},
       {},
       {},
       "Check failed: (out_dims[decrease_axis[i]] == 1): -1!==1 the size of decrease dimension "
       "should be 1, but received -1."},
      {"rank 7",
       Strided({0}, {0}, {1}, {1}),
       {{"x", {1, 1, 1, 1, 1, 1, 1}}, kY},
       {},
       {},
       "Check failed: (in_dims.size() < 7): 7!<7 input_dims.size(): 7 should be less than 7."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Offsets are set to an empty list, so the attribute is present but carries no values. The record
// test writes out its own definition to pass real offsets.
mw::OpDef Crop(std::vector<int32_t> shape) {
  return MakeOp("crop")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .SetInts("offsets", {})
      .SetInts("shape", shape);
}
// Same layout as Crop, but the shape may be replaced by a Shape tensor or by a ShapeTensor array
// chained on by the caller.
mw::OpDef CropTensor(std::vector<int32_t> shape) {
  return MakeOp("crop_tensor")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .SetInts("offsets", {})
      .SetInts("shape", shape);
}

TEST(CropOps, OutputShapes) {
  const TensorSpec x{"x", {7, 9, 11}};
  // Tensors win over the shape attribute: Y's {2, 3, 4} replaces {1, 1, 1}. For crop a leading -1
  // is filled from X, giving 7, while a -1 further on stays unknown. "Shape first" names a
  // ShapeTensor that has no tensor behind it, and the row still passes with the values of Shape.
  // An X that is named but not added gives a soft line, not a fatal one.
  const std::vector<OpCase> cases = {
      {"Y over the shape",
       Crop({1, 1, 1}).Input("Y", {"r"}),
       {x, kY, {"r", {2, 3, 4}}},
       {{"y", {2, 3, 4}}}},
      {"-1 first", Crop({-1, 3, 5}), {x, kY}, {{"y", {7, 3, 5}}}},
      {"-1 elsewhere stays", Crop({2, -1, 5}), {x, kY}, {{"y", {2, -1, 5}}}},
      {"crop_tensor attribute", CropTensor({2, -1, 5}), {x, kY}, {{"y", {2, -1, 5}}}},
      {"Shape first",
       CropTensor({1}).Input("Shape", {"s"}).Input("ShapeTensor", {"st"}),
       {x, kY, {"s", {2}, {}, {3, 4}, kI32}},
       {{"y", {3, 4}}}},
      {"int64 Shape",
       CropTensor({1}).Input("Shape", {"s"}),
       {x, kY, {"s", {2}, {}, {5, 6}, kI64}},
       {{"y", {5, 6}}}},
      {"unbound X", Crop({1}), {kY}, {}, {"param_.X test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(CropOps, CropTensorShapeFromAnArray) {
  // The attribute {9} is a decoy: if the array were ignored, the result would not be {4, 1, 6}.
  OpHarness h(CropTensor({9}).Input("ShapeTensor", {"st"}));
  h.AddTensor({"x", {8, 8, 8}});
  h.AddTensor(kY);
  // One element per output axis, each holding a single extent. Integer widths are mixed on
  // purpose, as each element is read by its own precision.
  h.AddTensorArray("st",
                   {{"", {1}, {}, {4}, kI32}, {"", {1}, {}, {1}, kI64}, {"", {1}, {}, {6}, kI32}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({4, 1, 6}));
  EXPECT_EQ(h.op()->OpDebugName(), "crop_tensor");
}

TEST(CropOpsDeathTest, FatalChecks) {
  const TensorSpec x{"x", {7, 9}};
  // One past the largest int32, 2147483648. The sum is done in double, which holds it exactly;
  // adding 1 in int32 would overflow.
  const double big = static_cast<double>(std::numeric_limits<int32_t>::max()) + 1;
  // "float Shape" leaves the precision out of its spec, and the spec's default is float. "Shape
  // without data" has dims for two values but lists none, so the dims alone must not be enough for
  // the tensor to be read.
  const std::vector<OpCase> cases = {
      {"crop without Y or shape",
       Crop({}),
       {x, kY},
       {},
       {},
       "crop without Y needs a non-empty shape attribute"},
      {"Shape beyond int32",
       CropTensor({1}).Input("Shape", {"s"}),
       {x, kY, {"s", {1}, {}, {big}, kI64}},
       {},
       {},
       "outside the int32 range"},
      {"float Shape",
       CropTensor({1}).Input("Shape", {"s"}),
       {x, kY, {"s", {1}, {}, {2}}},
       {},
       {},
       "must hold int32 or int64 values, not float"},
      {"Shape without data",
       CropTensor({1}).Input("Shape", {"s"}),
       {x, kY, {"s", {2}, {}, {}, kI32}},
       {},
       {},
       "has no data"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Each record after attaching with the required arguments and attributes
// only, field by field.
TEST(SliceOps, RecordsFromTheRequiredArgumentsOnly) {
  {
    // Leaves out starts, ends, infer_flags and decrease_axis. Attaching has to accept that, since
    // the bounds come from the two tensors.
    OpHarness h(MakeOp("slice")
                    .Input("Input", {"x"})
                    .Input("StartsTensor", {"s"})
                    .Input("EndsTensor", {"e"})
                    .Output("Out", {"y"})
                    .SetInts("axes", {1}));
    h.AddTensor({"x", {4, 5}});
    h.AddTensor(kY);
    h.AddTensor({"s", {1}, {}, {1}, kI32});
    h.AddTensor({"e", {1}, {}, {3}, kI32});
    ASSERT_TRUE(h.Attach());
    const operators::SliceParam& p = h.KernelParam<operators::SliceParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("y"));
    EXPECT_EQ(p.XTensorList, nullptr);
    // The output is a plain tensor, so the array field for the output stays null, like the one for
    // the input.
    EXPECT_EQ(p.OutTensorList, nullptr);
    EXPECT_EQ(p.axes, std::vector<int>{1});
    EXPECT_TRUE(p.starts.empty());
    EXPECT_TRUE(p.ends.empty());
    EXPECT_TRUE(p.decrease_axis.empty());
    // The only list that is not left as given: one flag of 1 is added for the one axis.
    EXPECT_EQ(p.infer_flags, std::vector<int>{1});
    EXPECT_TRUE(p.StartsTensorList.empty());
    EXPECT_TRUE(p.EndsTensorList.empty());
    EXPECT_EQ(p.StartsTensorArray, nullptr);
    EXPECT_EQ(p.EndsTensorArray, nullptr);
    EXPECT_EQ(p.StartsTensor, h.tensor("s"));
    EXPECT_EQ(p.EndsTensor, h.tensor("e"));
  }
  {
    // No attribute is set at all, not even axes, and attaching must still succeed.
    OpHarness h(MakeOp("strided_slice").Input("Input", {"x"}).Output("Out", {"y"}));
    h.AddTensor({"x", {4, 5}});
    h.AddTensor(kY);
    ASSERT_TRUE(h.Attach());
    const operators::StridedSliceParam& p = h.KernelParam<operators::StridedSliceParam>();
    EXPECT_EQ(p.Input, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("y"));
    // Walks pointers to the record's own lists, so nothing is copied. The infer_flags list is
    // empty here as well, because flags are added per axis and there are none.
    for (const std::vector<int>* list :
         {&p.starts, &p.ends, &p.strides, &p.axes, &p.infer_flags, &p.decrease_axis}) {
      EXPECT_TRUE(list->empty());
    }
    EXPECT_TRUE(p.StartsTensorList.empty());
    EXPECT_TRUE(p.EndsTensorList.empty());
    EXPECT_TRUE(p.StridesTensorList.empty());
    EXPECT_FALSE(p.bounds_from_tensors);
    EXPECT_EQ(p.EndsTensor, nullptr);
    EXPECT_EQ(p.StartsTensor, nullptr);
    EXPECT_EQ(p.StridesTensor, nullptr);
  }
  {
    // The offsets and the shape have different values, so a mix-up between the two fields would
    // fail the checks below.
    OpHarness h(MakeOp("crop")
                    .Input("X", {"x"})
                    .Output("Out", {"y"})
                    .SetInts("offsets", {1, 0})
                    .SetInts("shape", {2, 3}));
    h.AddTensor({"x", {4, 5}});
    h.AddTensor(kY);
    ASSERT_TRUE(h.Attach());
    const operators::CropParam& p = h.KernelParam<operators::CropParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Y, nullptr);
    EXPECT_EQ(p.Offsets, nullptr);
    EXPECT_EQ(p.Out, h.tensor("y"));
    EXPECT_EQ(p.offsets, std::vector<int>({1, 0}));
    EXPECT_EQ(p.shape, std::vector<int>({2, 3}));
    EXPECT_EQ(h.op()->OpDebugName(), "crop");
  }
  {
    OpHarness h(CropTensor({2, -1}));
    h.AddTensor({"x", {4, 5}});
    h.AddTensor(kY);
    ASSERT_TRUE(h.Attach());
    const operators::CropTensorParam& p = h.KernelParam<operators::CropTensorParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Shape, nullptr);
    EXPECT_EQ(p.Offsets, nullptr);
    EXPECT_EQ(p.ShapeTensor, nullptr);
    EXPECT_EQ(p.OffsetsTensor, nullptr);
    EXPECT_EQ(p.Out, h.tensor("y"));
    EXPECT_TRUE(p.offsets.empty());
    // The -1 is stored as written; attaching doesn't look at X's dims to replace it.
    EXPECT_EQ(p.shape, std::vector<int>({2, -1}));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// fill_constant: its shape sources in their order of precedence, the value
// tensor and type inference; fill_constant_batch_size_like: the batch size
// from dims or offsets, and the index checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/fill.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::FillConstantBatchSizeLikeParam;
using operators::FillConstantParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

constexpr PrecisionType kInt32 = PrecisionType::kInt32;
constexpr PrecisionType kInt64 = PrecisionType::kInt64;

// Names no shape source on purpose: each test adds the ones it is about, and used as it stands the
// op is fatal for lack of a shape.
mw::OpDef Fill() {
  return MakeOp("fill_constant")
      .Output("Out", {"out"})
      .SetInt("dtype", 5)
      .SetFloat("value", 1.5f)
      .SetBool("force_cpu", false);
}

// Shape tensors: "st" {3, 5}; list entries "a" 7 and "b" 8 (int64).
std::vector<TensorSpec> ShapeTensors() {
  // The whole set goes into the scope even when an op names just some of it, so the op's arguments
  // alone decide which source is used. Both int32 and int64 tensors are present because either may
  // hold a shape.
  return {{"out", {}},
          {"st", {2}, {}, {3, 5}, kInt32},
          {"a", {1}, {}, {7}, kInt32},
          {"b", {1}, {}, {8}, kInt64}};
}

TEST(FillConstant, ShapeSourcesInTheirOrderOfPrecedence) {
  // ShapeTensor wins over ShapeTensorList, which wins over the shape attribute. With all three
  // present the result is {3, 5}; without ShapeTensor it is {7, 8}, one extent from each list
  // entry; the attribute's {2, 3} comes last. An argument that lists no variable counts as absent,
  // so the search moves on to the next source.
  const std::vector<OpCase> cases = {
      {"int32 list", Fill().SetInts("shape", {2, 3}), ShapeTensors(), {{"out", {2, 3}}}},
      {"int64 list", Fill().SetInt64s("shape", {4}), ShapeTensors(), {{"out", {4}}}},
      {"ShapeTensor first",
       Fill().SetInts("shape", {2, 3}).Input("ShapeTensor", {"st"}).Input("ShapeTensorList",
                                                                           {"a", "b"}),
       ShapeTensors(), {{"out", {3, 5}}}},
      {"then ShapeTensorList", Fill().SetInts("shape", {2, 3}).Input("ShapeTensorList", {"a", "b"}),
       ShapeTensors(), {{"out", {7, 8}}}},
      {"empty ShapeTensor list falls through",
       Fill().SetInts("shape", {2, 3}).Input("ShapeTensor", {}), ShapeTensors(), {{"out", {2, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(FillConstantDeathTest, MissingOrUnreadableShapesAreFatal) {
  // Shared by two cases: an empty shape list is treated just like a shape that was never given.
  const std::string no_shape =
      "no valid out_shape. Must set one of shape_tensor, or shape_tensor_list, or shape.";
  // A source that is named but cannot be read is fatal; there is no falling back to a later one.
  // For a list the message gives the position of the bad entry, so {"a", "empty"} is reported as
  // ShapeTensorList[1]. The tensor of floats has the right element count and is refused for its
  // type alone.
  const std::vector<OpCase> cases = {
      {"no shape", Fill(), ShapeTensors(), {}, {}, no_shape},
      {"empty shape", Fill().SetInts("shape", {}), ShapeTensors(), {}, {}, no_shape},
      // Shape tensors without data or elements, or of another type.
      {"ShapeTensor without data", Fill().Input("ShapeTensor", {"nodata"}),
       {{"out", {}}, {"nodata", {2}, {}, {}, kInt32}}, {}, {}, "the tensor ShapeTensor has no data"},
      {"ShapeTensor of floats", Fill().Input("ShapeTensor", {"f"}),
       {{"out", {}}, {"f", {2}, {}, {3, 5}}}, {}, {},
       "the tensor ShapeTensor must hold int32 or int64 values"},
      {"empty list entry", Fill().Input("ShapeTensorList", {"a", "empty"}),
       {{"out", {}}, {"a", {1}, {}, {7}, kInt32}, {"empty", {0}, {}, {}, kInt32}}, {}, {},
       "the tensor ShapeTensorList[1] holds too few elements"},
      {"ValueTensor of two", Fill().SetInts("shape", {2}).Input("ValueTensor", {"v"}),
       {{"out", {}}, {"v", {2}, {}, {1, 2}}}, {}, {},
       "Check failed: (param_.value_tensor->numel() == 1): 2!==1 When use Tensor as value to set "
       "Tensor value in fill_cosntant, value input(ValueTensor) size must be 1, but get 2"},
      {"missing ShapeTensor variable", Fill().Input("ShapeTensor", {"nowhere"}), ShapeTensors(),
       {}, {}, "Check failed: var: No var found for nowhere"},
      {"no Out", MakeOp("fill_constant").SetInt("dtype", 5).SetFloat("value", 0.f)
                     .SetBool("force_cpu", false),
       ShapeTensors(), {}, {},
       "Check failed: !op_desc.Output(\"Out\").empty(): fill_constant lists no variable for Out"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(FillConstant, ValueTensorDecidesTheOutputType) {
  {
    // The attribute dtype is 2 while the value tensor is int64, so the two sources disagree and
    // the result shows which one decides.
    OpHarness h(Fill().SetInts("shape", {2}).SetInt("dtype", 2).Input("ValueTensor", {"v"}));
    h.AddTensor({"out", {}});
    h.AddTensor({"v", {1}, {}, {9}, kInt64});
    ASSERT_TRUE(h.Attach());
    const FillConstantParam& p = h.KernelParam<FillConstantParam>();
    EXPECT_EQ(p.value_tensor, h.tensor("v"));
    // The attributes are still recorded when a value tensor is bound: dtype stays 2 and value
    // stays 1.5, next to the tensor pointer.
    EXPECT_EQ(p.dtype, 2);
    EXPECT_FLOAT_EQ(p.value, 1.5f);
    // The attribute was given as an int32 list; the record holds it as int64, the one form used
    // for both kinds of list.
    EXPECT_EQ(p.shape, std::vector<int64_t>({2}));
    ASSERT_TRUE(h.op()->InferType());
    EXPECT_EQ(h.tensor("out")->precision(), kInt64);
  }
  {
    OpHarness h(Fill().SetInts("shape", {2}).SetBool("force_cpu", true));
    // The output starts as int8 with no value tensor bound. Type inference then returns true and
    // leaves the precision as it was, although the op carries dtype 5.
    h.AddTensor({"out", {}, {}, {}, PrecisionType::kInt8});
    ASSERT_TRUE(h.Attach());
    EXPECT_TRUE(h.KernelParam<FillConstantParam>().force_cpu);
    ASSERT_TRUE(h.op()->InferType());
    EXPECT_EQ(h.tensor("out")->precision(), PrecisionType::kInt8);
  }
}

// Sets neither index attribute. Both then act as 0: in {-1, 10} the first extent is replaced by
// the batch size taken from the input's first axis.
mw::OpDef BatchLike(std::vector<int32_t> shape) {
  return MakeOp("fill_constant_batch_size_like")
      .Input("Input", {"in"})
      .Output("Out", {"out"})
      .SetInt("dtype", 5)
      .SetInts("shape", std::move(shape));
}

TEST(FillConstantBatchSizeLike, BatchSizeFromDimsOrOffsets) {
  // If the input has offsets, the batch size is the number of sequences in the last level, one
  // less than its offset count: {0, 2, 5} gives 2, not the 5 rows, and {0, 2, 4, 5} gives 3. A
  // lone offset {0} describes no sequence, so the dims are used and give 8. Offsets count just for
  // input axis 0; with axis 1 the extent 3 is taken from the dims.
  const std::vector<OpCase> cases = {
      {"dims", BatchLike({-1, 10}), {{"in", {8, 3}}, {"out", {}}}, {{"out", {8, 10}}}},
      {"offsets", BatchLike({-1, 10}), {{"in", {5, 3}, {{0, 2, 5}}}, {"out", {}}},
       {{"out", {2, 10}}}},
      {"last level", BatchLike({-1, 10}), {{"in", {5, 3}, {{0, 1}, {0, 2, 4, 5}}}, {"out", {}}},
       {{"out", {3, 10}}}},
      {"one offset", BatchLike({-1, 10}), {{"in", {8, 3}, {{0}}}, {"out", {}}}, {{"out", {8, 10}}}},
      {"input axis 1 ignores offsets", BatchLike({4, -1}).SetInt("input_dim_idx", 1)
                                           .SetInt("output_dim_idx", 1),
       {{"in", {8, 3}, {{0, 2, 8}}}, {"out", {}}}, {{"out", {4, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // A separate harness for the record itself, with value and dtype both changed from what the
  // helper or the defaults give.
  OpHarness h(BatchLike({-1, 10}).SetFloat("value", 2.5f).SetInt("dtype", 3));
  h.AddTensor({"in", {8, 3}});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  const FillConstantBatchSizeLikeParam& p = h.KernelParam<FillConstantBatchSizeLikeParam>();
  EXPECT_FLOAT_EQ(p.value, 2.5f);
  EXPECT_EQ(p.dtype, 3);
  // The -1 is kept as the model wrote it, in int32; attaching does not resolve it.
  EXPECT_EQ(p.shape, std::vector<int32_t>({-1, 10}));
  EXPECT_TRUE(h.op()->InferType());
}

TEST(FillConstantBatchSizeLikeDeathTest, EmptyShapeAndBadIndicesAreFatal) {
  // A valid pair for all but the last case, so the failure comes from the op's attributes. The
  // input has rank 2, which makes input index 2 the first one past the end.
  const std::vector<TensorSpec> tensors = {{"in", {8, 3}}, {"out", {}}};
  // The indices are not wrapped: -1 is refused and does not mean the last axis. The output index
  // is measured against the shape attribute, so 2 is too large for {-1, 10}.
  const std::vector<OpCase> cases = {
      {"empty shape", BatchLike({}), tensors, {}, {}, "Check failed: (param_.shape.size() > 0u): 0!>0 "},
      {"negative input index", BatchLike({-1}).SetInt("input_dim_idx", -1), tensors, {}, {},
       "Check failed: (param_.input_dim_idx >= 0): -1!>=0 "},
      {"negative output index", BatchLike({-1}).SetInt("output_dim_idx", -1), tensors, {}, {},
       "Check failed: (param_.output_dim_idx >= 0): -1!>=0 "},
      {"input index past the rank", BatchLike({-1}).SetInt("input_dim_idx", 2), tensors, {}, {},
       "input_dim_idx is past the rank of Input"},
      {"output index past the shape", BatchLike({-1, 10}).SetInt("output_dim_idx", 2), tensors,
       {}, {}, "output_dim_idx is past the end of shape"},
      {"missing Input variable", BatchLike({-1}), {{"out", {}}}, {}, {},
       "Check failed: var: No var found for in"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

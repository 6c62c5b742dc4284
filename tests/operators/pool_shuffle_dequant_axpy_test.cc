// max_pool2d_with_index (shape rule, paddings, adaptive, the soft checks
// and the fatal strides, extents and variables), pixel_shuffle (shapes and
// its two-line checks), dequantize_log (its own shape inference) and axpy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/affine.h"
#include "operators/params/pixel_shuffle.h"
#include "operators/params/pool.h"
#include "operators/params/quantize.h"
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

// Callers may append to the result, as the adaptive case does; Mask is listed here because this
// operator has a second output of the same shape as Out.
mw::OpDef Pool(std::vector<int32_t> ksize, std::vector<int32_t> strides,
               std::vector<int32_t> paddings) {
  return MakeOp("max_pool2d_with_index")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .Output("Mask", {"m"})
      .SetInts("ksize", std::move(ksize))
      .SetBool("global_pooling", false)
      .SetInts("strides", std::move(strides))
      .SetInts("paddings", std::move(paddings));
}

// Both outputs start without dims, so the extents compared later come from shape inference.
std::vector<TensorSpec> PoolTensors(std::vector<int64_t> x) {
  return {{"x", x, {{0, 1}}}, {"y", {}}, {"m", {}}};
}

TEST(MaxPoolWithIndexOp, Shapes) {
  // Window 2 with stride 2 turns 32 into (32 - 2) / 2 + 1 = 16. Adaptive takes ksize {4, 5} as the
  // output extents, and the strides and the large paddings have no effect. A window of 5 on 4
  // gives 4 - 5 + 1 = 0, which is accepted. The rank 3 row has one window and one stride so that 3
  // - 1 = 2 and the counts agree; the rank condition is the one left to fail.
  const std::vector<OpCase> cases = {
      {"2 x 2 stride 2", Pool({2, 2}, {2, 2}, {0, 0}), PoolTensors({1, 3, 32, 32}),
       {{"y", {1, 3, 16, 16}}, {"m", {1, 3, 16, 16}}}},
      {"3 x 3 stride 1 padded", Pool({3, 3}, {1, 1}, {1, 1}), PoolTensors({1, 3, 32, 32}),
       {{"y", {1, 3, 32, 32}}, {"m", {1, 3, 32, 32}}}},
      // {1, 2} becomes {1, 1, 2, 2}: height and width both pad by 1.
      {"paddings {1, 2}", Pool({3, 3}, {1, 1}, {1, 2}), PoolTensors({1, 1, 10, 10}),
       {{"y", {1, 1, 10, 10}}}},
      {"adaptive", Pool({4, 5}, {3, 3}, {9, 9}).SetBool("adaptive", true),
       PoolTensors({2, 8, 17, 23}), {{"y", {2, 8, 4, 5}}, {"m", {2, 8, 4, 5}}}},
      {"window past the input gives 0", Pool({5, 5}, {1, 1}, {0, 0}), PoolTensors({1, 1, 4, 4}),
       {{"y", {1, 1, 0, 0}}}},
      {"three-entry ksize", Pool({2, 2, 2}, {1, 1, 1}, {0, 0}), PoolTensors({1, 1, 4, 4}), {},
       {"x_dims.size() - ksize.size() == 2U test error!"}},
      {"strides of another length", Pool({2, 2}, {1}, {0, 0}), PoolTensors({1, 1, 4, 4}), {},
       {"ksize.size() == strides.size() test error!"}},
      {"rank 3", Pool({2}, {1}, {0, 0}), PoolTensors({1, 4, 4}), {},
       {"x_dims.size() == 4 || x_dims.size() == 5 test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // Neither CheckShape nor InferShape is called here, so the doubled paddings read below were
  // already resolved by Attach.
  OpHarness h(Pool({2, 2}, {2, 2}, {1, 2}));
  for (const TensorSpec& t : PoolTensors({1, 3, 8, 8})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const operators::PoolParam& p = h.KernelParam<operators::PoolParam>();
  EXPECT_EQ(*p.paddings, (std::vector<int32_t>{1, 1, 2, 2}));
  EXPECT_EQ(p.mask, h.tensor("m"));
  EXPECT_FALSE(p.adaptive);
  EXPECT_EQ(h.op()->OpDebugName(), "max_pool2d_with_index");
}

TEST(MaxPoolWithIndexOpDeathTest, FatalRows) {
  // The extent row relies on integer division that truncates toward zero: (4 - 9) / 2 + 1 = -2 + 1
  // = -1, where rounding down would give -2. Zero is a legal extent, below zero is fatal. The last
  // row has no ksize or strides either, yet the message expected is the one about Out.
  const std::vector<OpCase> cases = {
      {"three paddings", Pool({2, 2}, {1, 1}, {0, 0, 0}), PoolTensors({1, 1, 4, 4}), {}, {},
       "Paddings size should be the same or twice as the inputs size."},
      {"zero stride", Pool({2, 2}, {0, 1}, {0, 0}), PoolTensors({1, 1, 4, 4}), {}, {},
       "max_pool2d_with_index: strides[0] is 0"},
      {"extent below 0", Pool({9, 2}, {2, 1}, {0, 0}), PoolTensors({1, 1, 4, 4}), {}, {},
       "max_pool2d_with_index: output extent -1 of spatial axis 0"},
      {"no Mask variable", Pool({2, 2}, {1, 1}, {0, 0}), {{"x", {1, 1, 4, 4}}, {"y", {}}}, {}, {},
       "Check failed: scope->FindVar(mask): No var found for m"},
      {"Out lists no name",
       MakeOp("max_pool2d_with_index").Input("X", {"x"}).Output("Out", {}).Output("Mask", {"m"}),
       PoolTensors({1, 1, 4, 4}), {}, {}, "max_pool2d_with_index lists no variable for Out"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The factor is left out so that one case can show its default; the others add it.
mw::OpDef Shuffle() { return MakeOp("pixel_shuffle").Input("X", {"x"}).Output("Out", {"y"}); }

TEST(PixelShuffleOp, ShapesAndChecks) {
  // Channels shrink by the factor squared while height and width grow by it: with 2, 8 / 4 = 2
  // channels and 4 * 2 = 8. Without the attribute the factor acts as 1. Six channels leave 6 % 4 =
  // 2, hence the second line "2 != 0". A factor of 0 has to be refused before the modulus, which
  // would otherwise divide by zero.
  const std::vector<OpCase> cases = {
      {"r 2", Shuffle().SetInt("upscale_factor", 2), {{"x", {1, 8, 4, 4}}, {"y", {}}},
       {{"y", {1, 2, 8, 8}}}},
      {"no factor keeps the shape", Shuffle(), {{"x", {1, 6, 4, 4}}, {"y", {}}},
       {{"y", {1, 6, 4, 4}}}},
      {"channels not a multiple", Shuffle().SetInt("upscale_factor", 2),
       {{"x", {1, 6, 4, 4}}, {"y", {}}}, {},
       {"x_dims[1] % (upscale_factor * upscale_factor) == 0 check failed!", "2 != 0"}},
      {"r 0", Shuffle().SetInt("upscale_factor", 0), {{"x", {1, 8, 4, 4}}, {"y", {}}}, {},
       {"param_.upscale_factor test error!"}},
      {"rank 3", Shuffle().SetInt("upscale_factor", 2), {{"x", {8, 4, 4}}, {"y", {}}}, {},
       {"x_dims.size() == 4 check failed!", "3 != 4"}},
      // 65536 squared wraps to 0 in 32 bits; in 64 bits 8 is no multiple.
      {"wide factor", Shuffle().SetInt("upscale_factor", 65536), {{"x", {1, 8, 4, 4}}, {"y", {}}},
       {}, {"x_dims[1] % (upscale_factor * upscale_factor) == 0 check failed!", "8 != 0"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // A factor of 3 differs from both the default and the value used above, so the field can only
  // come from the attribute.
  OpHarness h(Shuffle().SetInt("upscale_factor", 3));
  h.AddTensor({"x", {1, 9, 2, 2}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.KernelParam<operators::PixelShuffleParam>().upscale_factor, 3);
  EXPECT_EQ(h.op()->OpDebugName(), "pixel_shuffle");
}

// Shuffle names y as its output, but only x is supplied; the lookup is fatal.
TEST(PixelShuffleOpDeathTest, MissingVariable) {
  ExpectOpCase({"no Out variable", Shuffle(), {{"x", {1, 8, 4, 4}}}, {}, {},
                "Check failed: var: No var found for y"});
}

mw::OpDef Dequant() {
  return MakeOp("dequantize_log").Input("X", {"x"}).Input("Dict", {"dict"}).Output("Out", {"y"});
}

// Shape inference must read X afresh, since the harness attaches once and then infers twice with
// different input dims.
TEST(DequantizeLogOp, OutTakesTheDimsOfXOnEveryRun) {
  OpHarness h(Dequant());
  // The empty braces fill the fields that stand before the precision.
  h.AddTensor({"x", {4, 16}, {}, {}, PrecisionType::kInt8});
  h.AddTensor({"dict", {}});  // an empty Dict passes the check
  // The starting dims {2} must be overwritten, while the LoD, which x does not have, must survive.
  h.AddTensor({"y", {2}, {{0, 2}}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({4, 16}));
  EXPECT_EQ(h.lod("y"), LoD({{0, 2}}));  // left as it was
  // A result kept from the first run would still read {4, 16} after this resize.
  h.tensor("x")->Resize({3, 5});
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({3, 5}));
  const operators::QuantizeLogParam& p = h.KernelParam<operators::QuantizeLogParam>();
  EXPECT_EQ(p.Dict, h.tensor("dict"));
  EXPECT_EQ(h.op()->OpDebugName(), "dequantize_log");
}

TEST(DequantizeLogOpDeathTest, MissingVariables) {
  // Two different faults with different texts: a name that is listed but has no variable, and an
  // argument whose list of names is empty.
  const std::vector<OpCase> cases = {
      {"no Dict variable", Dequant(), {{"x", {4}}, {"y", {}}}, {}, {},
       "Check failed: var: No var found for dict"},
      {"Dict lists no name",
       MakeOp("dequantize_log").Input("X", {"x"}).Input("Dict", {}).Output("Out", {"y"}),
       {{"x", {4}}, {"y", {}}}, {}, {}, "dequantize_log lists no variable for Dict"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef Axpy() {
  return MakeOp("axpy")
      .Input("Scale", {"s"})
      .Input("X", {"x"})
      .Input("Bias", {"b"})
      .Output("Out", {"y"});
}

// The order is Scale, X, Bias; swapping the arguments would still compile, as they share one type.
std::vector<TensorSpec> AxpyTensors(std::vector<int64_t> s, std::vector<int64_t> x,
                                    std::vector<int64_t> b) {
  return {{"s", s}, {"x", x}, {"b", b}, {"y", {}}};
}

TEST(AxpyOp, Shapes) {
  // Bias must equal X in full, while Scale is compared on its first two extents, so {2, 3} fits
  // {2, 3, 4, 4}. In the rank 1 row the three shapes agree, and the rank condition must stop it
  // before extent 1 is read from a shape that has none.
  const std::vector<OpCase> cases = {
      {"matching", Axpy(), AxpyTensors({2, 3}, {2, 3, 4, 4}, {2, 3, 4, 4}),
       {{"y", {2, 3, 4, 4}}}},
      {"Bias differs", Axpy(), AxpyTensors({2, 3}, {2, 3, 4, 4}, {2, 3, 4, 5}), {},
       {"x_dims == param_.Bias->dims() test error!"}},
      {"Scale differs", Axpy(), AxpyTensors({2, 4}, {2, 3, 4, 4}, {2, 3, 4, 4}), {},
       {"scale_dims[0] == x_dims[0] && scale_dims[1] == x_dims[1] test error!"}},
      {"rank 1", Axpy(), AxpyTensors({6}, {6}, {6}), {},
       {"scale_dims.size() >= 2 && x_dims.size() >= 2 test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Here s and x are present, so b is the first name without a variable.
TEST(AxpyOpDeathTest, MissingVariable) {
  ExpectOpCase({"no Bias variable", Axpy(), {{"s", {2, 3}}, {"x", {2, 3}}, {"y", {}}}, {}, {},
                "Check failed: var: No var found for b"});
}

}  // namespace
}  // namespace zent
}  // namespace morvik

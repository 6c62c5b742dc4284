// The fake-quantisation operators: they bind, accept any shapes, leave the
// outputs alone and have no kernel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/op_zent.h"
#include "operators/params/quantize.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::FakeDequantizeMaxAbsParam;
using operators::FakeQuantizeMovingAvgMaxAbsParam;
using test::MakeOp;
using test::OpHarness;

// The fixture gives each output dims or offsets that differ from the input's, so any write by
// shape inference would show up in the expectations.
TEST(FakeQuantize, BindsAndLeavesOutputsAlone) {
  OpHarness h(MakeOp("fake_quantize_moving_average_abs_max")
                  .Input("X", {"x"})
                  .Input("InScale", {"in_scale"})
                  .Output("Out", {"out"})
                  .Output("OutScale", {"out_scale"})
                  .SetInt("bit_length", 8));
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"in_scale", {1}});
  // Deliberately unlike x: dims {5} against {2, 3}, with offsets of its own. Inference that copied
  // x's shape or cleared the offsets would fail the two checks after InferShape().
  h.AddTensor({"out", {5}, {{0, 5}}});
  h.AddTensor({"out_scale", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({5}));
  EXPECT_EQ(h.lod("out"), LoD({{0, 5}}));
  // The debug name is not the registered type: "average_abs_max" in the model's name becomes
  // "avg_max_abs" here.
  EXPECT_EQ(h.op()->OpDebugName(), "fake_quantize_moving_avg_max_abs");
  const FakeQuantizeMovingAvgMaxAbsParam& p = h.KernelParam<FakeQuantizeMovingAvgMaxAbsParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.in_scale, h.tensor("in_scale"));
  EXPECT_EQ(p.out, h.tensor("out"));
  EXPECT_EQ(p.out_scale, h.tensor("out_scale"));
  EXPECT_EQ(p.bit_length, 8);
  // Two float NCHW places are offered, ARM and host, and the list must still come back empty.
  EXPECT_TRUE(h.op()->CreateKernels({Place(TargetType::kARM, PrecisionType::kFloat,
                                           DataLayoutType::kNCHW),
                                     Place(TargetType::kHost, PrecisionType::kFloat,
                                           DataLayoutType::kNCHW)})
                  .empty());
}

TEST(FakeDequantize, BindsAndLeavesOutputsAlone) {
  OpHarness h(MakeOp("fake_dequantize_max_abs")
                  .Input("X", {"x"})
                  .Input("Scale", {"scale"})
                  .Output("Out", {"out"})
                  .SetFloat("max_range", 127.f));
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"scale", {1}});
  // No dims at all, and CheckShape() must accept that; after inference the output still equals a
  // default DDim.
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim());
  EXPECT_EQ(h.op()->OpDebugName(), "fake_dequantize_max_abs");
  const FakeDequantizeMaxAbsParam& p = h.KernelParam<FakeDequantizeMaxAbsParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  // The model calls this argument "Scale", but the record's field is in_scale, the same field name
  // the quantising operator uses for "InScale".
  EXPECT_EQ(p.in_scale, h.tensor("scale"));
  EXPECT_EQ(p.out, h.tensor("out"));
  EXPECT_FLOAT_EQ(p.max_range, 127.f);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

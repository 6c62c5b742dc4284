// The quantisation marker operators: what each binds (optional inputs,
// skipped scale names, attributes), that they accept any shapes and leave
// their outputs alone, that no kernel exists for them, and the binding
// failures of a description that lacks a variable or an argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/op_zent.h"
#include "operators/params/quantize.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::FakeChannelWiseDequantizeMaxAbsParam;
using operators::FakeChannelWiseQuantDequantAbsMaxParam;
using operators::FakeQuantDequantAbsMaxParam;
using operators::FakeQuantizeMovingAvgMaxAbsParam;
using operators::QuantizeLinearParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// X, Out and OutScale with bit_length 8; the output keeps dims {5} and a LoD.
mw::OpDef Marker(const std::string& type) {
  // Returned by value, so a test can chain further inputs or attributes onto it. A later SetInt
  // for bit_length takes the place of the 8 set here, as the 4 expected in the moving-average
  // block shows.
  return MakeOp(type)
      .Input("X", {"x"})
      .Output("Out", {"out"})
      .Output("OutScale", {"out_scale"})
      .SetInt("bit_length", 8);
}

// The dims {5} of out do not match the {2, 3} of x, so a shape inference that copied from X would
// show up. in_scale is in the list whether or not an operator names it, which lets a null in_scale
// in a record prove that binding follows the description and not the variables present.
std::vector<TensorSpec> MarkerTensors() {
  return {{"x", {2, 3}}, {"in_scale", {1}}, {"out", {5}, {{0, 5}}}, {"out_scale", {}}};
}

// The tensor named by out must have been added with dims {5} and LoD {{0, 5}}, or the comparisons
// fail. The ASSERT leaves only this helper: when Attach fails, the calling test still goes on to
// its own checks of the record.
void AttachAndLeaveAlone(OpHarness* h, const std::string& out) {
  ASSERT_TRUE(h->Attach());
  EXPECT_TRUE(h->CheckShape());
  h->InferShape();
  // CheckShape has by now accepted 6 input elements against 5 output elements; the dims and the
  // LoD must both have survived InferShape as they were added.
  EXPECT_EQ(h->dims(out), DDim({5}));
  EXPECT_EQ(h->lod(out), LoD({{0, 5}}));
  // CreateKernels has to return an empty list, not abort, when nothing matches the places it is
  // offered.
  EXPECT_TRUE(
      h->op()
          ->CreateKernels({Place(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW),
                           Place(TargetType::kARM, PrecisionType::kInt8, DataLayoutType::kNCHW),
                           Place(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW)})
          .empty());
}

// Two types times two InScale settings give four operators, all read through the same record type.
TEST(QuantizeMarkerOps, RangeAbsMaxTypesShareOneClassAndAnOptionalInScale) {
  // The list holds character pointers; taking them as std::string is what makes the + in the trace
  // text compile.
  for (const std::string type : {"fake_quantize_range_abs_max", "fake_quantize_abs_max"}) {
    for (bool with_in_scale : {false, true}) {
      SCOPED_TRACE(type + (with_in_scale ? " with InScale" : ""));
      mw::OpDef op = Marker(type);
      if (with_in_scale) op.Input("InScale", {"in_scale"});
      OpHarness h(op);
      for (const TensorSpec& t : MarkerTensors()) h.AddTensor(t);
      AttachAndLeaveAlone(&h, "out");
      // Both types report this one name, whose last words are also in another order than in the
      // type, so it can neither tell the two apart nor serve to look up a type.
      EXPECT_EQ(h.op()->OpDebugName(), "fake_quantize_range_max_abs");
      const auto& p = h.KernelParam<FakeQuantizeMovingAvgMaxAbsParam>();
      EXPECT_EQ(p.x, h.tensor("x"));
      // The tensor in_scale exists in both passes, so the null comes from the missing argument
      // alone.
      EXPECT_EQ(p.in_scale, with_in_scale ? h.tensor("in_scale") : nullptr);
      EXPECT_EQ(p.out, h.tensor("out"));
      EXPECT_EQ(p.out_scale, h.tensor("out_scale"));
      EXPECT_EQ(p.bit_length, 8);
    }
  }
}

// Three blocks, one for each remaining type that writes OutScale. Each builds its own harness, so
// no variable or record carries over from one block to the next.
TEST(QuantizeMarkerOps, QuantDequantMarkersBindTheirArguments) {
  {
    // This type needs InScale, which the range types may omit; the death test below covers its
    // absence. The second SetInt changes bit_length from 8 to 4.
    OpHarness h(Marker("fake_quantize_dequantize_moving_average_abs_max")
                    .Input("InScale", {"in_scale"})
                    .SetInt("bit_length", 4));
    for (const TensorSpec& t : MarkerTensors()) h.AddTensor(t);
    AttachAndLeaveAlone(&h, "out");
    EXPECT_EQ(h.op()->OpDebugName(), "fake_quantize_dequantize_moving_avg_max_abs");
    // The moving-average marker fills the same record type as the range markers above, so a change
    // to that record touches both.
    const auto& p = h.KernelParam<FakeQuantizeMovingAvgMaxAbsParam>();
    EXPECT_EQ(p.in_scale, h.tensor("in_scale"));
    EXPECT_EQ(p.out_scale, h.tensor("out_scale"));
    EXPECT_EQ(p.bit_length, 4);
  }
  {
    OpHarness h(Marker("fake_quantize_dequantize_abs_max"));
    for (const TensorSpec& t : MarkerTensors()) h.AddTensor(t);
    AttachAndLeaveAlone(&h, "out");
    EXPECT_EQ(h.op()->OpDebugName(), "fake_quantize_dequantize_abs_max");
    // This marker has a record of its own, with no InScale bound although the variable is there.
    const auto& p = h.KernelParam<FakeQuantDequantAbsMaxParam>();
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.out, h.tensor("out"));
    EXPECT_EQ(p.out_scale, h.tensor("out_scale"));
    EXPECT_EQ(p.bit_length, 8);
  }
  {
    // The axis is 1 and not 0, so a record left at zero would not pass.
    OpHarness h(Marker("fake_channel_wise_quantize_dequantize_abs_max").SetInt("quant_axis", 1));
    for (const TensorSpec& t : MarkerTensors()) h.AddTensor(t);
    AttachAndLeaveAlone(&h, "out");
    EXPECT_EQ(h.op()->OpDebugName(), "fake_channel_wise_quantize_dequantize_abs_max");
    const auto& p = h.KernelParam<FakeChannelWiseQuantDequantAbsMaxParam>();
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.out, h.tensor("out"));
    EXPECT_EQ(p.out_scale, h.tensor("out_scale"));
    EXPECT_EQ(p.quant_axis, 1);
    EXPECT_EQ(p.bit_length, 8);
  }
}

// A listed scale name without a variable is passed over here, whereas a missing X, Out or InScale
// variable is fatal. Code that reads the record must therefore not assume one tensor per listed
// name.
TEST(QuantizeMarkerOps, ChannelWiseDequantizeSkipsScaleNamesWithoutAVariable) {
  OpHarness h(MakeOp("fake_channel_wise_dequantize_max_abs")
                  .Input("X", {"x"})
                  .Input("Scales", {"s0", "missing", "s2"})
                  .Output("Out", {"out"})
                  .SetInts("quant_bits", {8, 4}));
  // Three scale names are listed but only s0 and s2 get a tensor; nothing is added under the
  // middle name.
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"s0", {3}});
  h.AddTensor({"s2", {1}});
  h.AddTensor({"out", {5}, {{0, 5}}});
  AttachAndLeaveAlone(&h, "out");
  EXPECT_EQ(h.op()->OpDebugName(), "fake_channel_wise_dequantize_max_abs");
  const auto& p = h.KernelParam<FakeChannelWiseDequantizeMaxAbsParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  // The order of the names is kept but the gap closes: s2 is third in the description and second
  // here, so an index into scale_tensors is not an index into Scales.
  EXPECT_EQ(p.scale_tensors, (std::vector<const TensorZent*>{h.tensor("s0"), h.tensor("s2")}));
  EXPECT_EQ(p.out, h.tensor("out"));
  EXPECT_EQ(p.quant_bits, (std::vector<int32_t>{8, 4}));
}

// Both directions share QuantizeLinearParam and call their output Y, so the helper is told to
// watch y.
TEST(QuantizeMarkerOps, LinearPairBindsScaleAndZeroPointWhenListed) {
  for (const std::string type : {"quantize_linear", "dequantize_linear"}) {
    for (bool listed : {false, true}) {
      SCOPED_TRACE(type + (listed ? " with Scale and ZeroPoint" : ""));
      mw::OpDef op = MakeOp(type)
                         .Input("X", {"x"})
                         .Output("Y", {"y"})
                         .SetInt("bit_length", 8)
                         .SetInt("quant_axis", 0);
      // The two optional inputs are tested together, both listed or both absent.
      if (listed) op.Input("Scale", {"scale"}).Input("ZeroPoint", {"zp"});
      OpHarness h(op);
      h.AddTensor({"x", {2, 3}});
      // Both tensors are added in either pass, so null pointers in the unlisted pass are due to
      // the description.
      h.AddTensor({"scale", {1}});
      h.AddTensor({"zp", {1}});
      h.AddTensor({"y", {5}, {{0, 5}}});
      AttachAndLeaveAlone(&h, "y");
      // Here the debug name equals the type, unlike for the range and moving-average markers.
      EXPECT_EQ(h.op()->OpDebugName(), type);
      const auto& p = h.KernelParam<QuantizeLinearParam>();
      EXPECT_EQ(p.x, h.tensor("x"));
      EXPECT_EQ(p.scale, listed ? h.tensor("scale") : nullptr);
      EXPECT_EQ(p.zero_point, listed ? h.tensor("zp") : nullptr);
      EXPECT_EQ(p.y, h.tensor("y"));
      EXPECT_EQ(p.bit_length, 8);
      EXPECT_EQ(p.quant_axis, 0);
    }
  }
}

// In an OpCase the fourth field holds expected outputs, the fifth the texts of soft checks and the
// sixth the fatal text, so these cases leave the two before the last empty. The suffix DeathTest
// makes GoogleTest run the suite ahead of ordinary ones.
TEST(QuantizeMarkerOpsDeathTest, MissingVariablesAndArguments) {
  // The other variables are present, so x is the only name that can fail to resolve.
  const std::vector<TensorSpec> no_x = {{"out", {}}, {"out_scale", {}}, {"in_scale", {1}}};
  // Two failures are kept apart by their texts: a name that is listed but has no variable gives
  // "No var found for", while an argument that is not listed at all gives "lists no variable for".
  // An optional InScale falls under the first once it is listed, as the name gone shows.
  const std::vector<OpCase> cases = {
      {"no X variable",
       Marker("fake_quantize_abs_max"),
       no_x,
       {},
       {},
       "Check failed: var: No var found for x"},
      {"no InScale argument",
       MakeOp("fake_quantize_dequantize_moving_average_abs_max")
           .Input("X", {"x"})
           .Output("Out", {"out"})
           .Output("OutScale", {"out_scale"})
           .SetInt("bit_length", 8),
       MarkerTensors(),
       {},
       {},
       "fake_quantize_dequantize_moving_average_abs_max lists no variable for InScale"},
      {"InScale listed without a variable",
       Marker("fake_quantize_range_abs_max").Input("InScale", {"gone"}),
       MarkerTensors(),
       {},
       {},
       "Check failed: InScale: No var found for gone"},
      {"no OutScale argument",
       MakeOp("fake_quantize_dequantize_abs_max")
           .Input("X", {"x"})
           .Output("Out", {"out"})
           .SetInt("bit_length", 8),
       MarkerTensors(),
       {},
       {},
       "fake_quantize_dequantize_abs_max lists no variable for OutScale"},
      {"no Y variable",
       MakeOp("quantize_linear")
           .Input("X", {"x"})
           .Output("Y", {"y"})
           .SetInt("bit_length", 8)
           .SetInt("quant_axis", 0),
       {{"x", {2}}},
       {},
       {},
       "Check failed: var: No var found for y"},
      {"no Out variable",
       MakeOp("fake_channel_wise_dequantize_max_abs")
           .Input("X", {"x"})
           .Input("Scales", {"s"})
           .Output("Out", {"gone"})
           .SetInts("quant_bits", {8}),
       {{"x", {2}}, {"s", {1}}},
       {},
       {},
       "Check failed: var: No var found for gone"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

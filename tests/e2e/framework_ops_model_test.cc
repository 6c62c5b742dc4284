// The framework operators in a model built with the tooling, run through
// the light predictor three times with changing inputs: layout to NHWC (ARM)
// and layout_once back, cast float -> int32 (host), write_back of the NHWC
// tensor over a variable an earlier cast wrote, lod_array_length of an empty
// array; the same on an empty batch. A model with io_copy, which has no
// kernel, stops at its first run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Runs tensors through layout changes, casts and an in-place write, and compares the results with
// values computed directly from the input. ModelBytes and IoCopyBytes each serialise a program;
// the tests load it, feed input 0, call Run and read fetch column i as GetOutput(i). The four
// extents all differ, so a swapped axis shows in the dims. State matters across runs: layout_once
// keeps its first result, which is why the first input is remembered and the empty batch gets a
// predictor of its own.
constexpr int64_t kN = 2, kC = 3, kH = 4, kW = 5;
constexpr int32_t kTensorArray = 8;

// The tensor nhwc feeds both layout_once and write_back, so layout has to come first. The variable
// wb is written twice, by the second cast and then by write_back, and is fetched only after both.
std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {kN, kC, kH, kW});
  b.AddTensorVar("nhwc", mw::var_type::kFP32, {kN, kH, kW, kC});
  b.AddTensorVar("back", mw::var_type::kFP32, {kN, kC, kH, kW});
  b.AddTensorVar("ints", mw::var_type::kInt32, {kN, kC, kH, kW});
  b.AddTensorVar("wb", mw::var_type::kFP32, {kN, kH, kW, kC});
  b.AddTensorVar("len", mw::var_type::kInt64, {1});
  // No operator writes to this array, so its length is 0 on each run.
  b.AddVar("arr", kTensorArray);
  b.AddFeed("x", 0);
  b.AddOp("layout")
      .Input("Input", {"x"})
      .Output("Out", {"nhwc"})
      .KernelType("nchw2nhwc", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("layout_once")
      .Input("Input", {"nhwc"})
      .Output("Out", {"back"})
      .KernelType("nhwc2nchw", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("cast").Input("X", {"x"}).Output("Out", {"ints"}).SetInt("in_dtype", 5).SetInt(
      "out_dtype", 2);
  // This cast keeps the float type and gives wb contents in NCHW order. It must stay ahead of
  // write_back, or it would overwrite the NHWC values the test expects.
  b.AddOp("cast").Input("X", {"x"}).Output("Out", {"wb"}).SetInt("in_dtype", 5).SetInt(
      "out_dtype", 5);
  // The destination is named as an input and the operator has no output: it changes wb in place,
  // dims included.
  b.AddOp("write_back").Input("Src_LoDTensor", {"nhwc"}).Input("Dst_LoDTensor", {"wb"});
  b.AddOp("lod_array_length").Input("X", {"arr"}).Output("Out", {"len"});
  b.AddFetch("nhwc", 0);
  b.AddFetch("back", 1);
  b.AddFetch("ints", 2);
  b.AddFetch("wb", 3);
  b.AddFetch("len", 4);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// Copies the elements into a vector for comparison with EXPECT_EQ; a tensor with no elements gives
// an empty vector.
template <typename T>
std::vector<T> Values(const TensorZent* t) {
  return std::vector<T>(t->data<T>(), t->data<T>() + t->numel());
}

// Walks the output in NHWC order, channel fastest, and picks each value from its NCHW position.
// For n = 0, h = 0, w = 1, c = 2 it reads x[(2 * 4 + 0) * 5 + 1] = x[41] and stores it as element
// 5.
std::vector<float> ToNhwc(const std::vector<float>& x) {
  std::vector<float> out;
  for (int64_t n = 0; n < kN; ++n)
    for (int64_t h = 0; h < kH; ++h)
      for (int64_t w = 0; w < kW; ++w)
        for (int64_t c = 0; c < kC; ++c) out.push_back(x[((n * kC + c) * kH + h) * kW + w]);
  return out;
}

TEST(FrameworkOpsModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  std::vector<float> first;
  for (uint32_t run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    // Halves and negative values: the cast truncates toward zero.
    std::vector<float> x = test::SmallInts(static_cast<size_t>(kN * kC * kH * kW), run + 1, -9, 9);
    // Moves each value half a unit away from zero, with 0 becoming 0.5. Thus -3 turns into -3.5,
    // which truncates to -3 where rounding down would give -4.
    for (float& v : x) v += v < 0 ? -0.5f : 0.5f;
    // Kept for the check on back, which is compared with this input in later runs as well.
    if (run == 0) first = x;
    TensorZent* in = predictor.GetInput(0);
    in->Resize({kN, kC, kH, kW});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    predictor.Run();

    const TensorZent* nhwc = predictor.GetOutput(0);
    EXPECT_EQ(nhwc->dims(), DDim({kN, kH, kW, kC}));
    EXPECT_EQ(Values<float>(nhwc), ToNhwc(x));
    const TensorZent* back = predictor.GetOutput(1);
    EXPECT_EQ(back->dims(), DDim({kN, kC, kH, kW}));
    EXPECT_EQ(Values<float>(back), first) << "layout_once keeps its first run";
    std::vector<int32_t> ints;
    for (float v : x) ints.push_back(static_cast<int32_t>(std::trunc(v)));
    const TensorZent* cast = predictor.GetOutput(2);
    EXPECT_EQ(cast->precision(), PrecisionType::kInt32);
    EXPECT_EQ(Values<int32_t>(cast), ints);
    const TensorZent* wb = predictor.GetOutput(3);
    EXPECT_EQ(wb->dims(), DDim({kN, kH, kW, kC}));
    EXPECT_EQ(Values<float>(wb), ToNhwc(x));
    // Equal contents alone would also hold if wb shared the buffer of nhwc, so the addresses are
    // compared too.
    EXPECT_NE(wb->data<float>(), nhwc->data<float>()) << "a copy of its own";
    const TensorZent* len = predictor.GetOutput(4);
    EXPECT_EQ(len->precision(), PrecisionType::kInt64);
    EXPECT_EQ(Values<int64_t>(len), std::vector<int64_t>({0}));
  }
}

// A batch of no images: every output is empty and shaped as the batch
// says (the ARM layout output asks for 0 bytes of ARM memory).
TEST(FrameworkOpsModel, AnEmptyBatchGivesEmptyOutputs) {
  // A new predictor is needed here, since layout_once must see the empty batch as its first run to
  // give an empty output.
  DizirPredictor predictor(ModelBytes(), true);
  TensorZent* in = predictor.GetInput(0);
  in->Resize({0, kC, kH, kW});
  in->mutable_data<float>();
  predictor.Run();
  EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({0, kH, kW, kC}));
  EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({0, kC, kH, kW}));
  EXPECT_EQ(predictor.GetOutput(2)->dims(), DDim({0, kC, kH, kW}));
  EXPECT_EQ(predictor.GetOutput(3)->dims(), DDim({0, kH, kW, kC}));
  // The array length does not depend on the batch, so this output still holds one element, 0.
  EXPECT_EQ(Values<int64_t>(predictor.GetOutput(4)), std::vector<int64_t>({0}));
}

// The smallest program that reaches io_copy: one feed, the operator and one fetch.
std::string IoCopyBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {2});
  b.AddTensorVar("y", mw::var_type::kFP32, {2});
  b.AddFeed("x", 0);
  b.AddOp("io_copy").Input("Input", {"x"}).Output("Out", {"y"});
  b.AddFetch("y", 0);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(FrameworkOpsModelDeathTest, IoCopyHasNoKernelAndStopsAtItsFirstRun) {
  // The predictor is built inside the death statement so that the message about the missing kernel
  // lands in the child's stderr, where the pattern expects it ahead of the failed check.
  EXPECT_DEATH(
      {
        DizirPredictor predictor(IoCopyBytes(), true);
        TensorZent* in = predictor.GetInput(0);
        in->Resize({2});
        in->mutable_data<float>();
        predictor.Run();
      },
      "No kernels found for io_copy.*Check failed: kernel_: kernel null");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// A model built with the tooling on the rearranging kernels, run through the
// light predictor: pixel_shuffle on ARM and on the host, a log-table
// dequantisation of int8 codes, and max_pool2d_with_index on the host.
// Every operator names its kernel. Checked against plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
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

// kC has to be a multiple of kR * kR: 8 / 4 leaves 2 output channels, and the 3 x 5 input plane
// grows to 6 x 10. The pooled size written out in the test, 3 x 5, follows from that 6 x 10, so
// new extents here need new numbers there.
constexpr int kC = 8, kH = 3, kW = 5, kR = 2;

std::vector<float> Dict() {
  std::vector<float> d(128);
  for (int i = 0; i < 128; ++i) d[i] = 0.125f * i;
  return d;
}

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kC, kH, kW});
  b.AddTensorVar("codes", mw::var_type::kInt8, {-1, 7});
  b.AddTensorVar("dict", mw::var_type::kFP32, {128}, true);
  for (const char* v : {"ps_arm", "ps_host", "deq", "pooled", "mask"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {});
  }
  b.AddFeed("x", 0);
  b.AddFeed("codes", 1);
  b.AddOp("pixel_shuffle")
      .Input("X", {"x"})
      .Output("Out", {"ps_arm"})
      .SetInt("upscale_factor", kR)
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("pixel_shuffle")
      .Input("X", {"x"})
      .Output("Out", {"ps_host"})
      .SetInt("upscale_factor", kR)
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("dequantize_log")
      .Input("X", {"codes"})
      .Input("Dict", {"dict"})
      .Output("Out", {"deq"})
      .KernelType("def", TARGET(kARM), PRECISION(kInt8), DATALAYOUT(kNCHW));
  // Pooling reads the ARM shuffle's output, which is also fetched, so an error in that kernel
  // shows up in pooled and mask too.
  b.AddOp("max_pool2d_with_index")
      .Input("X", {"ps_arm"})
      .Output("Out", {"pooled"})
      .Output("Mask", {"mask"})
      .SetInts("ksize", {3, 3})
      .SetBool("global_pooling", false)
      .SetInts("strides", {2, 2})
      .SetInts("paddings", {1, 1})
      .KernelType("fp32", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  // The column numbers given here are the indices the test passes to GetOutput.
  b.AddFetch("ps_arm", 0);
  b.AddFetch("ps_host", 1);
  b.AddFetch("deq", 2);
  b.AddFetch("pooled", 3);
  b.AddFetch("mask", 4);
  mw::ContainerWriter writer(2);
  writer.set_program(prog).AddParam(mw::MakeParam("dict", {128}, Dict()));
  return writer.ToBytes();
}

// Copies the elements out flat, without the shape, which is why the dims are compared separately.
// The data is read as float, the mask's indices included.
std::vector<float> Values(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(ShufflePoolModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  // The recorder is created first so that it is in place while the predictor is being built.
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const std::vector<float> dict = Dict();
  // One predictor serves both passes, so the second has to cope with inputs and outputs twice as
  // large.
  for (int n : {1, 2}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const std::vector<float> x = test::SmallInts(size_t(n) * kC * kH * kW, 7u + n, -9, 9);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, kC, kH, kW});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    std::vector<int8_t> codes;
    // Steps through codes of both signs: i = 0 gives -128, i = 4 gives 20. From i = 7 on the value
    // passes 127 and the cast wraps it, 131 becoming -125.
    for (int i = 0; i < n * 7; ++i) codes.push_back(static_cast<int8_t>(i * 37 - 128));
    TensorZent* code_in = predictor.GetInput(1);
    code_in->Resize({n, 7});
    std::copy(codes.begin(), codes.end(), code_in->mutable_data<int8_t>());
    predictor.Run();

    const int c_out = kC / (kR * kR), oh = kH * kR, ow = kW * kR;
    std::vector<float> shuffled(x.size());
    for (int b = 0; b < n; ++b)
      for (int c = 0; c < c_out; ++c)
        for (int y = 0; y < oh; ++y)
          for (int xx = 0; xx < ow; ++xx) {
            // For c = 1, y = 3, xx = 4 this gives 4 + 2 + 0 = 6, and the value comes from row 1,
            // column 2 of input channel 6.
            const int ic = c * kR * kR + (y % kR) * kR + xx % kR;
            shuffled[((b * c_out + c) * oh + y) * ow + xx] =
                x[((b * kC + ic) * kH + y / kR) * kW + xx / kR];
          }
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, c_out, oh, ow}));
    EXPECT_EQ(Values(predictor.GetOutput(0)), shuffled);
    EXPECT_EQ(Values(predictor.GetOutput(1)), shuffled);

    std::vector<float> deq;
    // A negative code is looked up at code + 128 and the entry negated: 20 gives 2.5, -17 gives
    // -dict[111] = -13.875.
    for (int8_t q : codes) deq.push_back(q >= 0 ? dict[q] : -dict[q + 128]);
    EXPECT_EQ(predictor.GetOutput(2)->dims(), DDim({n, 7}));
    EXPECT_EQ(Values(predictor.GetOutput(2)), deq);

    // 3 x 3 windows of stride 2 with padding 1: (6 - 3 + 2) / 2 + 1 = 3
    // rows, (10 - 3 + 2) / 2 + 1 = 5 columns.
    std::vector<float> pooled, mask;
    for (int p = 0; p < n * c_out; ++p)
      for (int py = 0; py < 3; ++py)
        for (int px = 0; px < 5; ++px) {
          float best = -std::numeric_limits<float>::max();
          int at = -1;
          // The window is clipped to the plane, so padding never competes as a zero and an
          // all-negative window keeps its negative maximum. For py = 0 the rows are 0 and 1, for
          // py = 2 they are 3 to 5.
          for (int y = std::max(py * 2 - 1, 0); y < std::min(py * 2 + 2, oh); ++y)
            for (int xx = std::max(px * 2 - 1, 0); xx < std::min(px * 2 + 2, ow); ++xx) {
              const float v = shuffled[size_t(p) * oh * ow + y * ow + xx];
              // The strict comparison keeps the first of equal values in row order. The index
              // counts within one plane, without p: row 3, column 4 gives 34.
              if (v > best) best = v, at = y * ow + xx;
            }
          pooled.push_back(best);
          mask.push_back(float(at));
        }
    EXPECT_EQ(predictor.GetOutput(3)->dims(), DDim({n, c_out, 3, 5}));
    EXPECT_EQ(Values(predictor.GetOutput(3)), pooled);
    EXPECT_EQ(Values(predictor.GetOutput(4)), mask);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// A model built with the tooling that only moves and indexes data, run
// through the light predictor: transpose2 to NHWC (ARM), reshape2 and
// flatten2 (host), arg_max over the channels with int32 indices (ARM), and
// unsqueeze2 (host); every host kernel found without a kernel-type
// attribute. Checked against plain loops as the batch changes.
#include <gtest/gtest.h>

#include <algorithm>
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

// Channels, height and width of an image: 60 floats each, at 4 * 5 = 20 positions.
constexpr int64_t kC = 3, kH = 4, kW = 5;

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kC, kH, kW});
  b.AddTensorVar("nhwc", mw::var_type::kFP32, {-1, kH, kW, kC});
  b.AddTensorVar("rows", mw::var_type::kFP32, {-1, kH * kW, kC});
  b.AddTensorVar("flat", mw::var_type::kFP32, {-1, kH * kW * kC});
  b.AddTensorVar("best", mw::var_type::kInt32, {-1, kH * kW});
  b.AddTensorVar("best3", mw::var_type::kInt32, {-1, 1, kH * kW});
  // Each operator whose name ends in 2 writes an extra XShape output, so each gets a variable of
  // its own; nothing here reads them.
  for (const char* xs : {"xs1", "xs2", "xs3", "xs4"}) {
    b.AddTensorVar(xs, mw::var_type::kInt64, {});
  }
  b.AddFeed("x", 0);
  // Output axis i takes input axis axis[i], so {n, 3, 4, 5} becomes {n, 4, 5, 3}, with the
  // channels of a position side by side.
  b.AddOp("transpose2")
      .Input("X", {"x"})
      .Output("Out", {"nhwc"})
      .Output("XShape", {"xs1"})
      .SetInts("axis", {0, 2, 3, 1})
      .KernelType("def", TARGET(kARM), PRECISION(kAny), DATALAYOUT(kNCHW));
  // The 0 keeps the batch size and -1 takes what is left: 60 elements per image over 3 channels
  // give {n, 20, 3} for any n.
  b.AddOp("reshape2")
      .Input("X", {"nhwc"})
      .Output("Out", {"rows"})
      .Output("XShape", {"xs2"})
      .SetInts("shape", {0, -1, static_cast<int32_t>(kC)});
  b.AddOp("flatten2")
      .Input("X", {"nhwc"})
      .Output("Out", {"flat"})
      .Output("XShape", {"xs3"})
      .SetInt("axis", 1)
      .SetBool("inplace", true);
  // The last axis holds the channels only because of the transpose, so this picks one channel per
  // position.
  b.AddOp("arg_max")
      .Input("X", {"rows"})
      .Output("Out", {"best"})
      .SetInt64("axis", -1)
      .SetInt("dtype", 2)
      .KernelType("fp32", TARGET(kARM), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddOp("unsqueeze2")
      .Input("X", {"best"})
      .Output("Out", {"best3"})
      .Output("XShape", {"xs4"})
      .SetInts("axes", {1});
  b.AddFetch("flat", 0);
  b.AddFetch("best3", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(ShapeGlueModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // The batch shrinks and then grows on the same predictor, so shapes from an earlier run must not
  // carry over.
  for (int64_t n : {2, 1, 3}) {
    SCOPED_TRACE(n);
    const std::vector<float> x =
        test::SmallInts(static_cast<size_t>(n * kC * kH * kW), static_cast<uint32_t>(n), -4, 4);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, kC, kH, kW});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    predictor.Run();

    std::vector<float> want_flat;
    std::vector<int32_t> want_best;
    for (int64_t b = 0; b < n; ++b) {
      for (int64_t p = 0; p < kH * kW; ++p) {
        int32_t best = 0;
        for (int64_t c = 0; c < kC; ++c) {
          // The input is still NCHW: batch 1, channel 2, position 7 is element (1 * 3 + 2) * 20 +
          // 7 = 107. Taking the channels innermost yields the NHWC order of flat.
          const float v = x[(b * kC + c) * kH * kW + p];
          want_flat.push_back(v);
          // The strict comparison keeps the lowest channel on a tie, and arg_max has to break ties
          // the same way.
          if (v > x[(b * kC + best) * kH * kW + p]) best = static_cast<int32_t>(c);
        }
        want_best.push_back(best);
      }
    }
    const TensorZent* flat = predictor.GetOutput(0);
    EXPECT_EQ(flat->dims(), DDim({n, kH * kW * kC}));
    EXPECT_EQ(std::vector<float>(flat->data<float>(), flat->data<float>() + flat->numel()),
              want_flat);
    const TensorZent* best = predictor.GetOutput(1);
    EXPECT_EQ(best->dims(), DDim({n, 1, kH * kW}));
    EXPECT_EQ(best->precision(), PrecisionType::kInt32);
    EXPECT_EQ(std::vector<int32_t>(best->data<int32_t>(), best->data<int32_t>() + best->numel()),
              want_best);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

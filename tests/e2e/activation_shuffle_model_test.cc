// A model built with the tooling chaining activations on both targets with
// the data-movement kernels: x -> hard_swish (ARM) -> shuffle_channel ->
// sigmoid (host, named) -> softplus (ARM, named) -> mish -> relu6 (host,
// taken without a kernel type, threshold 0.6) -> negative ->
// flatten_contiguous_range; and cos_sim of sin(x) and cos(x). Run through
// the light predictor at 1 and 4 threads as the batch changes, against
// plain references in double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

constexpr int kC = 6, kH = 2, kW = 3, kGroup = 2;

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "a", "s", "g", "p", "m", "n", "r"})
    b.AddTensorVar(v, mw::var_type::kFP32, {1, kC, kH, kW});
  b.AddTensorVar("f", mw::var_type::kFP32, {1, kC * kH * kW});
  b.AddTensorVar("fs", mw::var_type::kFP32, {1});
  for (const char* v : {"sn", "cs"}) b.AddTensorVar(v, mw::var_type::kFP32, {1, kC, kH, kW});
  for (const char* v : {"sim", "xn", "yn"}) b.AddTensorVar(v, mw::var_type::kFP32, {1, 1});
  const auto arm = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  const auto host = [](mw::OpDef& op, PrecisionType p) {
    op.KernelType("def", TARGET(kHost), p, DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("x", 0), PRECISION(kAny));
  arm(b.AddOp("hard_swish")
          .Input("X", {"x"})
          .Output("Out", {"a"})
          .SetFloat("threshold", 6.f)
          .SetFloat("scale", 6.f)
          .SetFloat("offset", 3.f));
  b.AddOp("shuffle_channel").Input("X", {"a"}).Output("Out", {"s"}).SetInt("group", kGroup);
  host(b.AddOp("sigmoid").Input("X", {"s"}).Output("Out", {"g"}), PRECISION(kFloat));
  arm(b.AddOp("softplus")
          .Input("X", {"g"})
          .Output("Out", {"p"})
          .SetFloat("beta", 2.f)
          .SetFloat("threshold", 20.f));
  b.AddOp("mish").Input("X", {"p"}).Output("Out", {"m"}).SetFloat("threshold", 20.f);
  b.AddOp("relu6").Input("X", {"m"}).Output("Out", {"n"}).SetFloat("threshold", 0.6f);
  b.AddOp("negative").Input("X", {"n"}).Output("Out", {"r"});
  b.AddOp("flatten_contiguous_range")
      .Input("X", {"r"})
      .Output("Out", {"f"})
      .Output("XShape", {"fs"})
      .SetInt("start_axis", 1)
      .SetInt("stop_axis", 3);
  b.AddOp("sin").Input("X", {"x"}).Output("Out", {"sn"});
  b.AddOp("cos").Input("X", {"x"}).Output("Out", {"cs"});
  b.AddOp("cos_sim")
      .Input("X", {"sn"})
      .Input("Y", {"cs"})
      .Output("Out", {"sim"})
      .Output("XNorm", {"xn"})
      .Output("YNorm", {"yn"});
  host(b.AddFetch("f", 0), PRECISION(kAny));
  host(b.AddFetch("sim", 1), PRECISION(kAny));
  mw::ContainerWriter writer(1);
  writer.set_program(prog);
  return writer.ToBytes();
}

std::vector<double> Reference(const std::vector<float>& x, int batch) {
  const int plane = kH * kW, per = kC / kGroup;
  std::vector<double> out(x.size());
  for (int n = 0; n < batch; ++n) {
    for (int c = 0; c < kC; ++c) {
      const int dst = (c % per) * kGroup + c / per;
      for (int k = 0; k < plane; ++k) {
        double v = x[(n * kC + c) * plane + k];
        v = v * std::min(std::max(v + 3.0, 0.0), 6.0) / 6.0;
        v = 1.0 / (1.0 + std::exp(-v));
        v = std::log1p(std::exp(2.0 * v)) / 2.0;
        v = v * std::tanh(std::log1p(std::exp(v)));
        v = -std::min(std::max(v, 0.0), double{0.6f});
        out[(n * kC + dst) * plane + k] = v;
      }
    }
  }
  return out;
}

TEST(ActivationShuffleModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  for (int threads : {1, 4}) {
    dev.Threads(threads);
    test::LogRecorder log;
    DizirPredictor predictor(ModelBytes(), true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    for (int batch : {2, 1}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " batch " + std::to_string(batch));
      const std::vector<float> x = test::RandomFloats(batch * kC * kH * kW, 5 + batch, -6.f, 6.f);
      TensorZent* in = predictor.GetInput(0);
      in->Resize({batch, kC, kH, kW});
      std::copy(x.begin(), x.end(), in->mutable_data<float>());
      predictor.Run();
      const TensorZent* out = predictor.GetOutput(0);
      EXPECT_EQ(out->dims(), DDim({batch, kC * kH * kW}));
      EXPECT_TRUE(test::ExpectNear(
          Reference(x, batch),
          std::vector<float>(out->data<float>(), out->data<float>() + out->numel()), 1e-5));
      // cos_sim of sin(x) and cos(x), one value per image.
      const int per = kC * kH * kW;
      std::vector<double> sim;
      for (int n = 0; n < batch; ++n) {
        double ss = 0, cc = 0, sc = 0;
        for (int i = 0; i < per; ++i) {
          const double v = x[n * per + i];
          ss += std::sin(v) * std::sin(v);
          cc += std::cos(v) * std::cos(v);
          sc += std::sin(v) * std::cos(v);
        }
        sim.push_back(sc / std::sqrt(ss * cc));
      }
      const TensorZent* s = predictor.GetOutput(1);
      EXPECT_EQ(s->dims(), DDim({batch, 1}));
      EXPECT_TRUE(test::ExpectNear(
          sim, std::vector<float>(s->data<float>(), s->data<float>() + batch), 1e-5));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

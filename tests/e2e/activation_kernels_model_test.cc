// A model built with the tooling applying each float activation to the fed
// input (log, sqrt and rsqrt to a positive one): elu, erf, exp, floor, gelu
// (both forms), hard_sigmoid, leaky_relu, log, prelu ("channel" and "all"),
// reciprocal, relu_clipped, rsqrt, sqrt, square, swish, tanh and
// thresholded_relu. A type with a host kernel runs twice: on the host
// without a kernel type (the default choice) and on ARM by name; an
// ARM-only type runs by the default choice. Run through the light
// predictor at 1 and 4 threads as the batch changes, against the formulas
// in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// 42 elements a plane: vector steps and a scalar tail at every thread count.
constexpr int64_t kC = 3, kH = 2, kW = 7;
const std::vector<float> kChannelSlopes = {0.5f, -0.25f, 2.f};
const std::vector<float> kSlope = {0.125f};

struct ActRow {
  std::string type;
  std::function<void(mw::OpDef&)> attrs;       // may be null
  std::function<double(double, int64_t)> ref;  // of x and its channel, in double
  double tol;                                  // relative; 0: a few ulp
  bool host;                                   // a host kernel besides the ARM one
  bool positive = false;                       // takes the positive input
};

double Sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

const std::vector<ActRow>& Rows() {
  static const std::vector<ActRow> rows = {
      {"elu", [](mw::OpDef& op) { op.SetFloat("alpha", 0.5f); },
       [](double x, int64_t) { return x > 0 ? x : 0.5 * std::expm1(x); }, 2e-6, true},
      {"erf", nullptr, [](double x, int64_t) { return std::erf(x); }, 1e-6, false},
      {"exp", nullptr, [](double x, int64_t) { return std::exp(x); }, 2e-6, true},
      {"floor", nullptr, [](double x, int64_t) { return std::floor(x); }, 0, true},
      {"gelu", nullptr,
       [](double x, int64_t) { return 0.5 * x * (1.0 + std::erf(x / std::sqrt(2.0))); }, 1e-6,
       false},
      {"gelu", [](mw::OpDef& op) { op.SetBool("approximate", true); },
       [](double x, int64_t) {
         return 0.5 * x * (1.0 + std::tanh(0.7978845238685608 * (x + 0.044715 * x * x * x)));
       },
       1e-6, false},
      {"hard_sigmoid", [](mw::OpDef& op) { op.SetFloat("slope", 0.25f).SetFloat("offset", 0.5f); },
       [](double x, int64_t) { return std::fmin(std::fmax(x * 0.25 + 0.5, 0.0), 1.0); }, 0, true},
      {"leaky_relu", [](mw::OpDef& op) { op.SetFloat("alpha", 0.25f); },
       [](double x, int64_t) { return x > 0 ? x : 0.25 * x; }, 0, true},
      {"log", nullptr, [](double x, int64_t) { return std::log(x); }, 2e-6, true, true},
      {"prelu", [](mw::OpDef& op) { op.SetString("mode", "channel").Input("Alpha", {"slopes"}); },
       [](double x, int64_t c) { return x > 0 ? x : kChannelSlopes[c] * x; }, 0, true},
      {"prelu", [](mw::OpDef& op) { op.SetString("mode", "all").Input("Alpha", {"slope"}); },
       [](double x, int64_t) { return x > 0 ? x : kSlope[0] * x; }, 0, true},
      {"reciprocal", nullptr, [](double x, int64_t) { return 1.0 / x; }, 0, true},
      {"relu_clipped", [](mw::OpDef& op) { op.SetFloat("Relu_clipped_coef", 2.5f); },
       [](double x, int64_t) { return std::fmin(std::fmax(x, 0.0), 2.5); }, 0, true},
      {"rsqrt", nullptr, [](double x, int64_t) { return 1.0 / std::sqrt(x); }, 0, true, true},
      {"sqrt", nullptr, [](double x, int64_t) { return std::sqrt(x); }, 0, false, true},
      {"square", nullptr, [](double x, int64_t) { return x * x; }, 0, true},
      {"swish", [](mw::OpDef& op) { op.SetFloat("beta", 1.5f); },
       [](double x, int64_t) { return x * Sigmoid(1.5 * x); }, 1e-5, true},
      {"tanh", nullptr, [](double x, int64_t) { return std::tanh(x); }, 1e-5, true},
      {"thresholded_relu", [](mw::OpDef& op) { op.SetFloat("threshold", 1.5f); },
       [](double x, int64_t) { return x > 1.5 ? x : 0.0; }, 0, true},
  };
  return rows;
}

// One output per (row, kernel): the host kernel (when there is one) by the
// default choice, then the ARM kernel, named when the host one exists.
struct Output {
  const ActRow* row;
  bool arm;
};

std::vector<Output> Outputs() {
  std::vector<Output> outputs;
  for (const ActRow& row : Rows()) {
    if (row.host) outputs.push_back({&row, false});
    outputs.push_back({&row, true});
  }
  return outputs;
}

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kC, kH, kW});
  b.AddTensorVar("xp", mw::var_type::kFP32, {-1, kC, kH, kW});
  b.AddTensorVar("slopes", mw::var_type::kFP32, {kC}, true);
  b.AddTensorVar("slope", mw::var_type::kFP32, {1}, true);
  b.AddFeed("x", 0);
  b.AddFeed("xp", 1);
  const std::vector<Output> outputs = Outputs();
  for (size_t i = 0; i < outputs.size(); ++i) {
    const ActRow& row = *outputs[i].row;
    const std::string out = "out" + std::to_string(i);
    b.AddTensorVar(out, mw::var_type::kFP32, {-1, kC, kH, kW});
    mw::OpDef& op = b.AddOp(row.type).Input("X", {row.positive ? "xp" : "x"}).Output("Out", {out});
    if (row.attrs) row.attrs(op);
    if (outputs[i].arm && row.host) {
      op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
    }
    b.AddFetch(out, static_cast<int32_t>(i));
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("slopes", {kC}, kChannelSlopes))
      .AddParam(mw::MakeParam("slope", {1}, kSlope));
  return writer.ToBytes();
}

TEST(ActivationKernelsModel, EveryKernelMatchesItsFormula) {
  test::ScopedDevice dev;
  const std::string bytes = ModelBytes();
  const std::vector<Output> outputs = Outputs();
  for (int threads : {1, 4}) {
    dev.Threads(threads);
    test::LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    for (int64_t n : {2, 1}) {
      const std::vector<int64_t> dims = {n, kC, kH, kW};
      const size_t count = static_cast<size_t>(n * kC * kH * kW);
      const std::vector<float> x = test::RandomFloats(count, static_cast<uint32_t>(n), -6.f, 6.f);
      const std::vector<float> xp =
          test::RandomFloats(count, static_cast<uint32_t>(5 + n), 0.05f, 20.f);
      test::FeedInput(predictor, 0, x, dims);
      test::FeedInput(predictor, 1, xp, dims);
      predictor.Run();
      for (size_t i = 0; i < outputs.size(); ++i) {
        const ActRow& row = *outputs[i].row;
        SCOPED_TRACE(row.type + (outputs[i].arm ? " arm" : " host") + " output " +
                     std::to_string(i) + " threads " + std::to_string(threads) + " batch " +
                     std::to_string(n));
        const std::vector<float>& in = row.positive ? xp : x;
        std::vector<double> want(count);
        for (size_t k = 0; k < count; ++k) {
          want[k] = row.ref(in[k], static_cast<int64_t>(k) / (kH * kW) % kC);
        }
        const TensorZent* out = predictor.GetOutput(static_cast<int>(i));
        EXPECT_EQ(out->dims(), DDim(dims));
        // A few ulp where no tolerance is given.
        const double tol = row.tol > 0 ? row.tol : 4e-7;
        EXPECT_TRUE(test::ExpectNear(want, test::ElementsOf<float>(out), tol, 1e-6));
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// A model built with the tooling: x -> sync_batch_norm with stored
// statistics (ARM) -> bilinear_interp to explicit out_h / out_w sizes, with
// and without align_corners (the second without a kernel type) ->
// nearest_interp_v2 to explicit sizes, down and up, with and without
// align_corners. Run through the light predictor at 1 and 4 threads as the
// batch changes: the normalisation against its formula in double, each
// resize bit for bit against the plain per-plane loops on its fetched input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/interp_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Builds a small model in memory, runs it, and checks each fetched output. The table from
// Resizes() drives everything after the normalisation: ModelBytes turns its rows into ops and
// fetch columns, and the test walks the same rows in the same order to compute what each column
// must hold. Every resize is judged on the input the predictor itself returned, so rounding in the
// normalisation, which is allowed a tolerance, never reaches the bit-exact comparisons. The
// statistics below are shared by the model's parameters and the expected values.
constexpr int kC = 2, kH = 3, kW = 5;
constexpr float kEpsilon = 1e-5f;
const std::vector<float> kScale = {1.5f, -0.5f};
const std::vector<float> kBias = {0.25f, 1.f};
const std::vector<float> kMean = {0.5f, -1.f};
const std::vector<float> kVariance = {4.f, 0.25f};

// One resize: its op type, input, output size and corner rule.
struct Resize {
  const char* type;
  const char* in;
  const char* out;
  int out_h, out_w;
  bool align_corners;
  // When false, ModelBytes gives the op no KernelType at all, as for up_corners.
  bool named;
};
// Row order matters. Row i is fetched in column i + 1, an op must follow the one that writes its
// input, and the test takes an input other than "y" to be row 0's output, with row 0's sizes. A
// new row reading from another resize would need that lookup changed too.
const std::vector<Resize>& Resizes() {
  static const std::vector<Resize> r = {
      {"bilinear_interp", "y", "up", 5, 8, false, true},
      {"bilinear_interp", "y", "up_corners", 4, 9, true, false},
      {"nearest_interp_v2", "up", "near", 7, 4, false, true},
      {"nearest_interp_v2", "y", "near_corners", 7, 3, true, true},
  };
  return r;
}

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // The leading -1 leaves the batch open, which lets one predictor take batches of 2 and then 1.
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kC, kH, kW});
  b.AddTensorVar("y", mw::var_type::kFP32, {-1, kC, kH, kW});
  for (const char* s : {"scale", "bias", "mean", "variance"}) {
    b.AddTensorVar(s, mw::var_type::kFP32, {kC}, true);
  }
  b.AddFeed("x", 0);
  // The expected values come from the stored mean and variance, which is what is_test asks for;
  // momentum has no part in them.
  b.AddOp("sync_batch_norm")
      .Input("X", {"x"})
      .Input("Scale", {"scale"})
      .Input("Bias", {"bias"})
      .Input("Mean", {"mean"})
      .Input("Variance", {"variance"})
      .Output("Y", {"y"})
      .SetBool("is_test", true)
      .SetBool("use_global_stats", false)
      .SetFloat("epsilon", kEpsilon)
      .SetFloat("momentum", 0.9f)
      .SetString("data_layout", "NCHW")
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  // y is fetched as well as consumed: the test checks it and then feeds the very same floats to
  // the reference resizes.
  b.AddFetch("y", 0);
  // Column 0 is y's, so the resizes start at 1, as the test's own counter does.
  int32_t col = 1;
  for (const Resize& r : Resizes()) {
    b.AddTensorVar(r.out, mw::var_type::kFP32, {-1, kC, r.out_h, r.out_w});
    const bool bilinear = std::string(r.type) == "bilinear_interp";
    mw::OpDef& op = b.AddOp(r.type)
                        .Input("X", {r.in})
                        .Output("Out", {r.out})
                        .SetInt("out_h", r.out_h)
                        .SetInt("out_w", r.out_w)
                        .SetBool("align_corners", r.align_corners)
                        .SetString("interp_method", bilinear ? "bilinear" : "nearest");
    // Matches the 0 that RefResize passes last to RefBilinear; the two have to change together.
    if (bilinear) op.SetInt("align_mode", 0);
    if (r.named) op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
    b.AddFetch(r.out, col++);
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("scale", {kC}, kScale))
      .AddParam(mw::MakeParam("bias", {kC}, kBias))
      .AddParam(mw::MakeParam("mean", {kC}, kMean))
      .AddParam(mw::MakeParam("variance", {kC}, kVariance));
  return writer.ToBytes();
}

// Every plane of `in` (planes of in_h x in_w) resized as `r` says.
std::vector<float> RefResize(const Resize& r, const std::vector<float>& in, int in_h, int in_w) {
  // Planes are resized one by one and appended, which keeps the batch and channel order of the
  // input. The size of `in` must be a multiple of in_h * in_w, as the last plane is copied whole.
  std::vector<float> out;
  const size_t plane = static_cast<size_t>(in_h) * in_w;
  for (size_t p = 0; p * plane < in.size(); ++p) {
    const std::vector<float> src(in.begin() + p * plane, in.begin() + (p + 1) * plane);
    std::vector<float> dst;
    if (std::string(r.type) == "bilinear_interp") {
      dst = test::RefBilinear(src, in_h, in_w, r.out_h, r.out_w, r.align_corners, 0);
    } else {
      // With align_corners the first and last samples of both grids coincide, so steps are counted
      // between samples: near_corners goes from 3 x 5 to 7 x 3 with ratios 2 / 6 and 4 / 2. This
      // needs output sizes above 1. Otherwise whole sizes are divided: near goes from 5 x 8 to 7 x
      // 4 with 5 / 7 and 8 / 4. The ratios stay in float because the result is compared bit for
      // bit.
      const float ratio_h = r.align_corners ? static_cast<float>(in_h - 1) / (r.out_h - 1)
                                            : static_cast<float>(in_h) / r.out_h;
      const float ratio_w = r.align_corners ? static_cast<float>(in_w - 1) / (r.out_w - 1)
                                            : static_cast<float>(in_w) / r.out_w;
      dst = test::RefNearest(src, in_h, in_w, r.out_h, r.out_w, r.align_corners, ratio_h, ratio_w);
    }
    out.insert(out.end(), dst.begin(), dst.end());
  }
  return out;
}

TEST(NormResizeModel, NormalisesThenResizesToTheGivenSizes) {
  test::ScopedDevice dev;
  const std::string bytes = ModelBytes();
  for (int threads : {1, 4}) {
    dev.Threads(threads);
    // Has to exist before the predictor, since the message it looks for would be logged while the
    // predictor is constructed.
    test::LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    // The larger batch goes first, so the second run has to shrink every output of a predictor
    // already in use.
    for (int64_t n : {2, 1}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " batch " + std::to_string(n));
      const std::vector<float> x = test::RandomFloats(static_cast<size_t>(n * kC * kH * kW),
                                                      static_cast<uint32_t>(n), -3.f, 3.f);
      test::FeedInput(predictor, 0, x, {n, kC, kH, kW});
      predictor.Run();

      std::vector<double> want_y(x.size());
      for (size_t i = 0; i < x.size(); ++i) {
        // Values lie plane after plane, 15 to a plane: i = 47 is in plane 3, which is channel 1 of
        // the second image.
        const size_t c = i / (kH * kW) % kC;
        // Epsilon is added to the variance under the root, in double. For channel 0, x = 2.5 gives
        // (2.5 - 0.5) / sqrt(4.00001) * 1.5 + 0.25, about 1.75.
        want_y[i] =
            (x[i] - kMean[c]) / std::sqrt(double{kVariance[c]} + kEpsilon) * kScale[c] + kBias[c];
      }
      const TensorZent* y = predictor.GetOutput(0);
      EXPECT_EQ(y->dims(), DDim({n, kC, kH, kW}));
      EXPECT_TRUE(test::ExpectNear(want_y, test::ElementsOf<float>(y), 1e-6));

      // Each resize on the values its input holds: y, or the first resize's output.
      std::vector<std::vector<float>> fetched = {test::ElementsOf<float>(y)};
      // fetched[k] holds output column k, so up's values are at index 1 by the time near reads
      // them.
      int col = 1;
      for (const Resize& r : Resizes()) {
        SCOPED_TRACE(std::string(r.type) + " to " + r.out);
        const bool from_y = std::string(r.in) == "y";
        const std::vector<float>& in = from_y ? fetched[0] : fetched[1];
        const int in_h = from_y ? kH : Resizes()[0].out_h;
        const int in_w = from_y ? kW : Resizes()[0].out_w;
        // Computed before the push_back below, which may reallocate `fetched` and leave the
        // reference `in` dangling.
        const std::vector<float> want = RefResize(r, in, in_h, in_w);
        const TensorZent* out = predictor.GetOutput(col++);
        EXPECT_EQ(out->dims(), DDim({n, kC, r.out_h, r.out_w}));
        fetched.push_back(test::ElementsOf<float>(out));
        EXPECT_TRUE(test::BitEqual(want, fetched.back()));
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

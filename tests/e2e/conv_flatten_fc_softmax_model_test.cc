// A model built with the tooling, the head of a small classifier: conv2d
// with relu (ARM), flatten (host), fc (ARM) and softmax (ARM), run through
// the light predictor and compared with the naive forward pass, as the
// batch changes (one row takes the fc's GEMV, several its GEMM).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// The convolution's features are compared bit for bit and the probabilities within a tolerance,
// both against scalar code using the same weights. The weight functions take fixed seeds, so the
// model builder and the naive functions call them separately and must get identical values. Both
// "flat" and "prob" are fetched, which tells an error in the convolution or flatten from one in
// the head. The expected probabilities start from the naive features, not from the predictor's.
constexpr int kIc = 3, kHw = 7, kOc = 4, kClasses = 10;
// The padding keeps the 7x7 extent, (7 + 2 - 3) / 1 + 1 = 7, so there are 4 * 49 = 196 features.
// Changing the filter or padding in ModelBytes requires changing this too.
constexpr int kFeatures = kOc * kHw * kHw;  // 3x3, stride 1, padding 1

// Integer weights and inputs keep the sums exact in float: 27 products of at most 2 * 3 plus a
// bias of 2 stay within 164. The order of additions then cannot alter a bit, which the bitwise
// comparison relies on.
std::vector<float> ConvWeights() { return test::SmallInts(kOc * kIc * 9, 11, -2, 2); }
std::vector<float> ConvBias() { return test::SmallInts(kOc, 12, -2, 2); }
// Multiples of 1/64: the fc's sums stay exact, its outputs moderate.
std::vector<float> FcWeights() {
  std::vector<float> w = test::SmallInts(kFeatures * kClasses, 13, -3, 3);
  // Dividing by a power of two only changes the exponent, so no rounding enters the weights.
  for (float& v : w) v /= 64.f;
  return w;
}
std::vector<float> FcBias() { return test::SmallInts(kClasses, 14, -2, 2); }

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kIc, kHw, kHw});
  b.AddTensorVar("conv_w", mw::var_type::kFP32, {kOc, kIc, 3, 3}, true);
  b.AddTensorVar("conv_b", mw::var_type::kFP32, {kOc}, true);
  b.AddTensorVar("features", mw::var_type::kFP32, {-1, kOc, kHw, kHw});
  b.AddTensorVar("flat", mw::var_type::kFP32, {-1, kFeatures});
  // Rows are input features and columns are classes, the layout NaiveHead indexes as w[k *
  // kClasses + j].
  b.AddTensorVar("fc_w", mw::var_type::kFP32, {kFeatures, kClasses}, true);
  b.AddTensorVar("fc_b", mw::var_type::kFP32, {kClasses}, true);
  b.AddTensorVar("logits", mw::var_type::kFP32, {-1, kClasses});
  b.AddTensorVar("prob", mw::var_type::kFP32, {-1, kClasses});
  b.AddFeed("x", 0);
  b.AddOp("conv2d")
      .Input("Input", {"x"})
      .Input("Filter", {"conv_w"})
      .Input("Bias", {"conv_b"})
      .Output("Output", {"features"})
      .SetInts("strides", {1, 1})
      .SetInts("paddings", {1, 1})
      .SetInt("groups", 1)
      .SetInts("dilations", {1, 1})
      .SetBool("with_act", true)
      .SetString("act_type", "relu")
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  // Axis 1 keeps the batch and folds the remaining dimensions, {n, 4, 7, 7} to {n, 196}, without
  // reordering elements.
  b.AddOp("flatten")
      .Input("X", {"features"})
      .Output("Out", {"flat"})
      .SetInt("axis", 1)
      .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  b.AddOp("fc")
      .Input("Input", {"flat"})
      .Input("W", {"fc_w"})
      .Input("Bias", {"fc_b"})
      .Output("Out", {"logits"})
      .SetInt("in_num_col_dims", 1)
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("softmax")
      .Input("X", {"logits"})
      .Output("Out", {"prob"})
      .SetInt("axis", -1)
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddFetch("prob", 0);
  b.AddFetch("flat", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("conv_w", {kOc, kIc, 3, 3}, ConvWeights()))
      .AddParam(mw::MakeParam("conv_b", {kOc}, ConvBias()))
      .AddParam(mw::MakeParam("fc_w", {kFeatures, kClasses}, FcWeights()))
      .AddParam(mw::MakeParam("fc_b", {kClasses}, FcBias()));
  return writer.ToBytes();
}

// The flattened relu(conv) of every image.
std::vector<float> NaiveFeatures(const std::vector<float>& x, int n) {
  FusedActivation relu;
  relu.has_active = true;
  relu.active_type = ActivationType::kRelu;
  // The initializers are positional and must describe the same convolution as the conv2d
  // attributes in ModelBytes.
  const test::ConvShape c{n, kIc, kHw, kHw, kOc, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  // Held in a local so the pointer passed below outlives the call.
  const std::vector<float> bias = ConvBias();
  return test::NaiveConv(c, x, ConvWeights(), bias.data(), relu);
}

// softmax(flat * W + b) row by row.
std::vector<float> NaiveHead(const std::vector<float>& flat, int n) {
  const std::vector<float> w = FcWeights();
  const std::vector<float> b = FcBias();
  std::vector<float> prob;
  for (int r = 0; r < n; ++r) {
    std::vector<double> logits(kClasses);
    for (int j = 0; j < kClasses; ++j) {
      double sum = b[j];
      for (int k = 0; k < kFeatures; ++k) sum += double(flat[r * kFeatures + k]) * w[k * kClasses + j];
      logits[j] = sum;
    }
    // Subtracting the largest logit leaves the ratios unchanged but keeps each exponential at or
    // below 1, so none overflows. The top entry contributes exactly 1, so the total is never zero.
    const double top = *std::max_element(logits.begin(), logits.end());
    double total = 0;
    // The assignment replaces each logit by its exponential while summing. Logits {1, 3} become
    // about {0.135, 1}, the total 1.135 and the probabilities 0.119 and 0.881.
    for (double& v : logits) total += (v = std::exp(v - top));
    for (double v : logits) prob.push_back(static_cast<float>(v / total));
  }
  return prob;
}

TEST(ConvFlattenFcSoftmaxModel, MatchesTheNaiveForwardPass) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // Going back to 1 after 3 checks that nothing sized for the larger batch lingers. The seed is n,
  // so the first and last runs feed the same input.
  for (int n : {1, 3, 1}) {
    SCOPED_TRACE(n);
    const std::vector<float> x =
        test::SmallInts(static_cast<size_t>(n) * kIc * kHw * kHw, static_cast<uint32_t>(n), -3, 3);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, kIc, kHw, kHw});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    predictor.Run();

    const std::vector<float> features = NaiveFeatures(x, n);
    const TensorZent* flat = predictor.GetOutput(1);
    // An ASSERT, so a wrong shape ends the test before the data is compared.
    ASSERT_EQ(flat->dims(), DDim({n, kFeatures}));
    EXPECT_TRUE(test::BitEqual(features, std::vector<float>(flat->data<float>(),
                                                            flat->data<float>() + flat->numel())));
    const TensorZent* prob = predictor.GetOutput(0);
    ASSERT_EQ(prob->dims(), DDim({n, kClasses}));
    // Exponentials and the division round, so this output gets a tolerance of 1e-5 where the
    // features needed none.
    EXPECT_TRUE(test::ExpectNear(NaiveHead(features, n),
                                 std::vector<float>(prob->data<float>(),
                                                    prob->data<float>() + prob->numel()),
                                 1e-5f));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// A model built with the tooling chaining activations on both targets with
// the data-movement kernels: x -> hard_swish (ARM) -> shuffle_channel ->
// sigmoid (host, named) -> softplus (ARM, named) -> mish -> relu6 (host,
// taken without a kernel type, threshold 0.6) -> negative ->
// flatten_contiguous_range; cos_sim of sin(x) and cos(x); clip of x under a
// "Max" tensor, axpy of a fed scale onto it with x as the bias, and
// decode_bboxes of fed regressions against stored priors; correlation of x
// with the clipped x over a 3 x 3 displacement grid; the clipped x squared
// by pow and the sign of x. Run through the
// light predictor at 1 and 4 threads as the batch changes, against plain
// references in double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/box_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// kGroup has to divide kC: the shuffle and its reference split the 6 channels into 2 groups of 3.
// One image holds 6 * 2 * 3 = 36 values.
constexpr int kC = 6, kH = 2, kW = 3, kGroup = 2;
// decode_bboxes: kImages x kPriors boxes against kPriors priors.
constexpr int kImages = 2, kPriors = 3;
constexpr float kClipMin = -1.5f, kClipMax = 2.5f;

// Priors (xmin, ymin, xmax, ymax), then one variance quadruple per prior.
std::vector<float> Priors() {
  // The first 12 values fill the first half of the 2 x 3 x 4 tensor and the 12 variances the
  // second, so the variances begin at element kPriors * 4.
  return {0.1f, 0.1f, 0.4f, 0.5f, 0.3f, 0.2f, 0.9f, 0.6f, 0.f,  0.5f, 0.5f, 1.f,
          0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.1f, 0.1f, 0.3f, 0.1f, 0.2f, 0.2f, 0.1f};
}

// Builds one program with three feeds and seven fetches and returns it serialised with its two
// stored tensors. Ops are appended in data-flow order, and the numbers given to AddFeed and
// AddFetch are the indices the test passes to GetInput and GetOutput, so both must change
// together.
std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // Shapes are declared for one image; the test feeds two images and then one, and expects the
  // output dims to follow the inputs.
  for (const char* v : {"x", "a", "s", "g", "p", "m", "n", "r"})
    b.AddTensorVar(v, mw::var_type::kFP32, {1, kC, kH, kW});
  b.AddTensorVar("f", mw::var_type::kFP32, {1, kC * kH * kW});
  b.AddTensorVar("fs", mw::var_type::kFP32, {1});
  for (const char* v : {"sn", "cs"}) b.AddTensorVar(v, mw::var_type::kFP32, {1, kC, kH, kW});
  for (const char* v : {"sim", "xn", "yn"}) b.AddTensorVar(v, mw::var_type::kFP32, {1, 1});
  for (const char* v : {"cl", "ax", "pw", "sg"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {1, kC, kH, kW});
  }
  // If clip used its max attribute of 100 instead of this tensor, x between 2.5 and 6 would pass
  // unclipped and the checks on ax, co and pw would fail.
  b.AddTensorVar("cmax", mw::var_type::kFP32, {1}, /*persistable=*/true);
  b.AddTensorVar("sc", mw::var_type::kFP32, {1, kC});
  for (const char* v : {"loc", "bb"}) b.AddTensorVar(v, mw::var_type::kFP32, {kImages * kPriors, 4});
  b.AddTensorVar("prior", mw::var_type::kFP32, {2, kPriors, 4}, /*persistable=*/true);
  b.AddTensorVar("co", mw::var_type::kFP32, {1, 9, kH, kW});
  // These two lambdas pin an op to a kernel by target, precision and layout. An op added without
  // either leaves the choice to the predictor, so the model covers both ways of choosing.
  const auto arm = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  const auto host = [](mw::OpDef& op, PrecisionType p) {
    op.KernelType("def", TARGET(kHost), p, DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("x", 0), PRECISION(kAny));
  host(b.AddFeed("sc", 1), PRECISION(kAny));
  host(b.AddFeed("loc", 2), PRECISION(kAny));
  arm(b.AddOp("hard_swish")
          .Input("X", {"x"})
          .Output("Out", {"a"})
          .SetFloat("threshold", 6.f)
          .SetFloat("scale", 6.f)
          .SetFloat("offset", 3.f));
  b.AddOp("shuffle_channel").Input("X", {"a"}).Output("Out", {"s"}).SetInt("group", kGroup);
  host(b.AddOp("sigmoid").Input("X", {"s"}).Output("Out", {"g"}), PRECISION(kFloat));
  // The input is a sigmoid output below 1, so beta * x stays below 2 and never nears the threshold
  // of 20; Reference can therefore use the log formula throughout. The same holds for mish, whose
  // input stays below 1.07.
  arm(b.AddOp("softplus")
          .Input("X", {"g"})
          .Output("Out", {"p"})
          .SetFloat("beta", 2.f)
          .SetFloat("threshold", 20.f));
  b.AddOp("mish").Input("X", {"p"}).Output("Out", {"m"}).SetFloat("threshold", 20.f);
  // For any sigmoid output the mish result lies between about 0.24 and 0.94, so a cap of 0.6 can
  // clip values while a cap of 6 would clip none.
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
  // The "Max" tensor (2.5) replaces the attribute.
  arm(b.AddOp("clip")
          .Input("X", {"x"})
          .Input("Max", {"cmax"})
          .Output("Out", {"cl"})
          .SetFloat("min", kClipMin)
          .SetFloat("max", 100.f));
  // Scale has one value per image and channel, spread over that channel's 2 x 3 plane.
  b.AddOp("axpy").Input("Scale", {"sc"}).Input("X", {"cl"}).Input("Bias", {"x"}).Output(
      "Out", {"ax"});
  // batch_num * num_priors matches the 6 rows of loc. With variance_encoded_in_target false, the
  // variances come from the second half of prior.
  b.AddOp("decode_bboxes")
      .Input("Loc", {"loc"})
      .Input("Prior", {"prior"})
      .Output("Bbox", {"bb"})
      .SetInt("batch_num", kImages)
      .SetInt("num_priors", kPriors)
      .SetInt("num_loc_classes", 1)
      .SetBool("share_location", true)
      .SetBool("variance_encoded_in_target", false)
      .SetString("code_type", "center_size");
  // Displacements -1..1 with a pad of 1: the output keeps the map size.
  b.AddOp("correlation")
      .Input("Input1", {"x"})
      .Input("Input2", {"cl"})
      .Output("Output", {"co"})
      .SetInt("pad_size", 1)
      .SetInt("kernel_size", 1)
      .SetInt("max_displacement", 1)
      .SetInt("stride1", 1)
      .SetInt("stride2", 1)
      .SetInt("corr_type_multiply", 1);
  host(b.AddFetch("sim", 1), PRECISION(kAny));
  host(b.AddFetch("ax", 2), PRECISION(kAny));
  host(b.AddFetch("bb", 3), PRECISION(kAny));
  host(b.AddFetch("co", 4), PRECISION(kAny));
  arm(b.AddOp("pow").Input("X", {"cl"}).Output("Out", {"pw"}).SetFloat("factor", 2.f));
  b.AddOp("sign").Input("X", {"x"}).Output("Out", {"sg"});
  host(b.AddFetch("pw", 5), PRECISION(kAny));
  host(b.AddFetch("sg", 6), PRECISION(kAny));
  mw::ContainerWriter writer(1);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("cmax", {1}, std::vector<float>{kClipMax}))
      .AddParam(mw::MakeParam("prior", {2, kPriors, 4}, Priors()));
  return writer.ToBytes();
}

// Computes the expected f for the whole first chain, one element at a time in double. Every step
// but the shuffle keeps positions and works on single values, so the channel move is applied just
// once, to the write position.
std::vector<double> Reference(const std::vector<float>& x, int batch) {
  const int plane = kH * kW, per = kC / kGroup;
  std::vector<double> out(x.size());
  for (int n = 0; n < batch; ++n) {
    for (int c = 0; c < kC; ++c) {
      // Channel c is item c % per of group c / per, and the shuffle interleaves the groups:
      // channels 0 to 5 go to 0, 2, 4, 1, 3, 5. For c = 4 that is (4 % 3) * 2 + 4 / 3 = 3.
      const int dst = (c % per) * kGroup + c / per;
      for (int k = 0; k < plane; ++k) {
        double v = x[(n * kC + c) * plane + k];
        // hard_swish with offset 3, threshold 6 and scale 6: for x = 1 it gives 1 * 4 / 6, and for
        // x below -3 it gives 0.
        v = v * std::min(std::max(v + 3.0, 0.0), 6.0) / 6.0;
        v = 1.0 / (1.0 + std::exp(-v));
        v = std::log1p(std::exp(2.0 * v)) / 2.0;
        v = v * std::tanh(std::log1p(std::exp(v)));
        // 0.6f widened to double is the value the float attribute holds; the double literal 0.6
        // differs slightly.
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
    // The recorder has to exist before the predictor is built, to see what is logged during
    // construction.
    test::LogRecorder log;
    DizirPredictor predictor(ModelBytes(), true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    // One predictor serves both sizes, larger first, so the second run must cope with tensors left
    // at batch 2.
    for (int batch : {2, 1}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " batch " + std::to_string(batch));
      // The range passes both bends of hard_swish, at -3 and 3, and both clip limits.
      const std::vector<float> x = test::RandomFloats(batch * kC * kH * kW, 5 + batch, -6.f, 6.f);
      TensorZent* in = predictor.GetInput(0);
      in->Resize({batch, kC, kH, kW});
      std::copy(x.begin(), x.end(), in->mutable_data<float>());
      const std::vector<float> scale = test::RandomFloats(batch * kC, 9 + batch, -2.f, 2.f);
      const std::vector<float> loc =
          test::RandomFloats(kImages * kPriors * 4, 11 + batch, -1.f, 1.f);
      TensorZent* sc = predictor.GetInput(1);
      sc->Resize({batch, kC});
      std::copy(scale.begin(), scale.end(), sc->mutable_data<float>());
      TensorZent* lc = predictor.GetInput(2);
      lc->Resize({kImages * kPriors, 4});
      std::copy(loc.begin(), loc.end(), lc->mutable_data<float>());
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
        // This sc is a sum of products and hides the input tensor pointer of the same name inside
        // the loop.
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
      // axpy of the fed scale onto clip(x), x as the bias.
      std::vector<double> axpy(x.size());
      for (size_t i = 0; i < x.size(); ++i) {
        const double clipped = std::min<double>(std::max<double>(x[i], kClipMin), kClipMax);
        // i / 6 numbers the channels across images: element 40 gives 6, which is channel 0 of
        // image 1.
        axpy[i] = scale[i / (kH * kW)] * clipped + x[i];
      }
      const TensorZent* ax = predictor.GetOutput(2);
      EXPECT_EQ(ax->dims(), DDim({batch, kC, kH, kW}));
      EXPECT_TRUE(test::ExpectNear(
          axpy, std::vector<float>(ax->data<float>(), ax->data<float>() + ax->numel()), 1e-6));
      const std::vector<float> prior = Priors();
      const test::RefVariance var{test::RefVariance::kRows,
                                  std::vector<double>(prior.begin() + kPriors * 4, prior.end())};
      const TensorZent* bb = predictor.GetOutput(3);
      EXPECT_EQ(bb->dims(), DDim({kImages * kPriors, 4}));
      EXPECT_TRUE(test::ExpectNear(
          test::RefBoxDecode(loc.data(), kImages, kPriors, 4, prior.data(), var, true, false),
          std::vector<float>(bb->data<float>(), bb->data<float>() + bb->numel()), 1e-5, 1e-6));
      // correlation: channel (p + 1) * 3 + (q + 1) at (i, j) is the channel mean
      // of x(i, j) * clip(x)(i + p, j + q), zero outside the map.
      std::vector<double> corr;
      // The loops run in the memory order of {batch, 9, 2, 3}, so push_back alone puts each value
      // in place; reordering them would break the comparison. p = 0, q = 1 fills channel 5.
      for (int n = 0; n < batch; ++n) {
        for (int p = -1; p <= 1; ++p) {
          for (int q = -1; q <= 1; ++q) {
            for (int i = 0; i < kH; ++i) {
              for (int j = 0; j < kW; ++j) {
                double sum = 0;
                // Outside the map the channel loop does not run, so 0 is stored and no value
                // beyond the map is read. At j = 2 with q = 1 the column would be 3, which in
                // memory is the start of the next row.
                const bool inside = i + p >= 0 && i + p < kH && j + q >= 0 && j + q < kW;
                for (int c = 0; c < kC && inside; ++c) {
                  const float* img = x.data() + (n * kC + c) * kH * kW;
                  const double moved = img[(i + p) * kW + j + q];
                  sum += img[i * kW + j] * std::min<double>(std::max<double>(moved, kClipMin),
                                                            kClipMax);
                }
                corr.push_back(sum / kC);
              }
            }
          }
        }
      }
      const TensorZent* co = predictor.GetOutput(4);
      EXPECT_EQ(co->dims(), DDim({batch, 9, kH, kW}));
      EXPECT_TRUE(test::ExpectNear(
          corr, std::vector<float>(co->data<float>(), co->data<float>() + co->numel()), 1e-5, 1e-6));
      std::vector<double> square(x.size());
      std::vector<float> sign(x.size());
      for (size_t i = 0; i < x.size(); ++i) {
        const double clipped = std::min<double>(std::max<double>(x[i], kClipMin), kClipMax);
        square[i] = clipped * clipped;
        sign[i] = x[i] > 0 ? 1.f : x[i] < 0 ? -1.f : 0.f;
      }
      const TensorZent* pw = predictor.GetOutput(5);
      EXPECT_EQ(pw->dims(), DDim({batch, kC, kH, kW}));
      EXPECT_TRUE(test::ExpectNear(
          square, std::vector<float>(pw->data<float>(), pw->data<float>() + pw->numel()), 1e-6));
      const TensorZent* sg = predictor.GetOutput(6);
      EXPECT_EQ(sg->dims(), DDim({batch, kC, kH, kW}));
      // The expected values are exactly -1, 0 or 1, so they can be compared bit for bit.
      EXPECT_TRUE(test::BitEqual(
          sign, std::vector<float>(sg->data<float>(), sg->data<float>() + sg->numel())));
    }
  }
}

// "tan" has an operator but no kernel: a model naming its kernel stops while
// the predictor is built, one without the kernel type at its first run.
std::string TanModel(bool named) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, 4});
  b.AddTensorVar("t", mw::var_type::kFP32, {1, 4});
  b.AddFeed("x", 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  mw::OpDef& tan = b.AddOp("tan").Input("X", {"x"}).Output("Out", {"t"});
  if (named) tan.KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddFetch("t", 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  mw::ContainerWriter writer(1);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(ActivationShuffleModelDeathTest, TanEndsOnBothChoicePaths) {
  EXPECT_DEATH(DizirPredictor(TanModel(true), true),
               "kernel for 'tan' is not supported by Morvik-Zent");
  // The child exits with 0 when the expected log line is missing. EXPECT_DEATH only accepts a
  // non-zero exit or a signal, so this fails the test instead of letting it pass for the wrong
  // reason. Feeding the input first makes Run the step that stops.
  EXPECT_DEATH(
      {
        test::LogRecorder log;
        DizirPredictor predictor(TanModel(false), true);
        if (!log.Contains("No kernels found for tan")) std::exit(0);
        TensorZent* in = predictor.GetInput(0);
        in->Resize({1, 4});
        std::fill(in->mutable_data<float>(), in->mutable_data<float>() + 4, 0.5f);
        predictor.Run();
      },
      "Check failed: kernel_: kernel null");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// affine_channel in both layouts against a fused loop and its fatal layout
// and sizes; dropout in both forms (and a differently cased name); axpy
// against a naive loop and its fatal shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "operators/params/affine.h"
#include "operators/params/dropout.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

// Takes the channel count apart from dims, so that a test can give Scale and Bias a length that
// disagrees with the channel axis. The param points at the member tensors, which ties it to this
// object.
struct ChannelRun {
  ChannelRun(std::vector<int64_t> dims, const std::string& layout, int64_t channels) {
    in = test::RandomFloats(size_t(dims[0] * dims[1] * dims[2] * dims[3]), 3);
    // X, Scale and Bias are drawn from different seeds, so mixing up two operands is not hidden by
    // equal data.
    s = test::RandomFloats(size_t(channels), 4);
    b = test::RandomFloats(size_t(channels), 5);
    test::SetTensor(&x, dims, in);
    test::SetTensor(&scale, {channels}, s);
    test::SetTensor(&bias, {channels}, b);
    out.Resize(dims);
    p.X = &x;
    p.Scale = &scale;
    p.Bias = &bias;
    p.Out = &out;
    p.data_layout = layout;
  }
  std::vector<float> Run() {
    test::ArmKernel("affine_channel", PrecisionType::kFloat, p)->Launch();
    return test::Values<float>(out);
  }
  std::vector<float> in, s, b;
  TensorZent x, scale, bias, out;
  operators::AffineChannelParam p;
};

TEST(AffineChannelCompute, BothLayouts) {
  test::ScopedDevice dev;
  for (const char* layout : {"NCHW", "NHWC"}) {
    const bool nchw = std::string(layout) == "NCHW";
    // Channels 3; the other extents differ so a wrong axis shows.
    const std::vector<int64_t> dims = nchw ? std::vector<int64_t>{2, 3, 4, 5}
                                           : std::vector<int64_t>{2, 4, 5, 3};
    ChannelRun r(dims, layout, 3);
    std::vector<float> want(r.in.size());
    for (size_t i = 0; i < want.size(); ++i) {
      // In NCHW a plane has 4 * 5 = 20 elements: element 65 lies in plane 3, which is channel 0 of
      // the second image. In NHWC the channel is the innermost axis, and element 65 belongs to
      // channel 2.
      const size_t c = nchw ? (i / 20) % 3 : i % 3;
      // std::fma rounds once. A separate multiply and add rounds twice and can differ in the last
      // bit, which the bitwise comparison would report.
      want[i] = std::fma(r.s[c], r.in[i], r.b[c]);
    }
    EXPECT_TRUE(test::BitEqual(want, r.Run())) << layout;
  }
}

TEST(AffineChannelComputeDeathTest, LayoutAndChannels) {
  test::ScopedDevice dev;
  // Three values fit the three channels here, so only the lower-case layout name is wrong.
  ChannelRun lower({1, 3, 2, 2}, "nchw", 3);
  EXPECT_DEATH(lower.Run(), "data_layout \"nchw\" is neither \"NCHW\" nor \"NHWC\"");
  // Scale and Bias both get 2 values for 3 channels.
  ChannelRun short_scale({1, 3, 2, 2}, "NCHW", 2);
  EXPECT_DEATH(short_scale.Run(), "must hold one value per channel");
  ChannelRun nhwc({1, 3, 2, 2}, "NHWC", 3);  // NHWC: 2 channels
  EXPECT_DEATH(nhwc.Run(), "must hold one value per channel");
}

TEST(DropoutCompute, BothForms) {
  test::ScopedDevice dev;
  dev.Threads(3);
  struct Case {
    std::string implementation;
    bool scales;
  };
  // Only the exact spelling upscale_in_train passes the input through; another case or a trailing
  // space falls into the scaling form.
  const std::vector<Case> cases = {{"downgrade_in_infer", true},
                                   {"upscale_in_train", false},
                                   {"Upscale_In_Train", true},
                                   {"upscale_in_train ", true}};
  for (const Case& c : cases) {
    TensorZent x, out;
    // 37 is odd, so vector code of any even width leaves a remainder to handle.
    const std::vector<float> in = test::RandomFloats(37, 8);
    test::SetTensor(&x, {37}, in);
    out.Resize({37});
    operators::DropoutParam p;
    p.x = &x;
    p.output = &out;
    p.dropout_prob = 0.3f;
    p.dropout_implementation = c.implementation;
    test::ArmKernel("dropout", PrecisionType::kFloat, p)->Launch();
    std::vector<float> want = in;
    if (c.scales) {
      // The factor is formed in single precision as 1.f - 0.3f; a literal 0.7f could round
      // differently and break the bitwise match.
      for (float& v : want) v *= 1.f - 0.3f;
    }
    EXPECT_TRUE(test::BitEqual(want, test::Values<float>(out))) << c.implementation;
  }
  // 10 at probability 0.3 gives 7 within single precision.
  TensorZent x, out;
  test::SetTensor<float>(&x, {1}, {10.f});
  out.Resize({1});
  // dropout_implementation keeps its default here, so the expected 7 also pins the default to the
  // scaling form.
  operators::DropoutParam p;
  p.x = &x;
  p.output = &out;
  p.dropout_prob = 0.3f;
  test::ArmKernel("dropout", PrecisionType::kFloat, p)->Launch();
  EXPECT_NEAR(test::Values<float>(out)[0], 7.f, 1e-6);
}

// Accepts dims of any rank and a free Scale length, so the same setup serves the valid shapes and
// the fatal ones.
struct AxpyRun {
  AxpyRun(std::vector<int64_t> dims, int64_t scale_count) {
    int64_t n = 1;
    for (int64_t d : dims) n *= d;
    // With small whole numbers the product and the sum are exact in single precision, so fused and
    // separate multiply-adds agree bit for bit.
    xs = test::SmallInts(size_t(n), 1);
    bs = test::SmallInts(size_t(n), 2);
    ss = test::SmallInts(size_t(scale_count), 3);
    test::SetTensor(&x, dims, xs);
    test::SetTensor(&bias, dims, bs);
    test::SetTensor(&scale, {scale_count}, ss);
    out.Resize(dims);
    p.X = &x;
    p.Bias = &bias;
    p.Scale = &scale;
    p.Out = &out;
  }
  std::vector<float> Run() {
    test::ArmKernel("axpy", PrecisionType::kFloat, p)->Launch();
    return test::Values<float>(out);
  }
  std::vector<float> xs, bs, ss;
  TensorZent x, bias, scale, out;
  operators::AxpyParam p;
};

TEST(AxpyCompute, AgainstANaiveLoop) {
  test::ScopedDevice dev;
  dev.Threads(4);
  const std::vector<std::vector<int64_t>> shapes = {{2, 3, 4, 4}, {1, 5, 10}, {3, 2}, {2, 3, 1, 5}};
  for (const auto& dims : shapes) {
    const int64_t nc = dims[0] * dims[1];
    AxpyRun r(dims, nc);
    // Elements that share one Scale value: {2, 3, 4, 4} has 96 / 6 = 16, so element 20 uses value
    // 1. For the rank 2 shape {3, 2} it is 1, and each element has its own value.
    const size_t plane = r.xs.size() / size_t(nc);
    std::vector<float> want(r.xs.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = r.ss[i / plane] * r.xs[i] + r.bs[i];
    EXPECT_TRUE(test::BitEqual(want, r.Run())) << DDim(dims).ToString();
  }
  // Scale of ones and Bias of zeros copy X.
  AxpyRun copy({2, 3, 3, 3}, 6);
  // The tensors are refilled after construction while ss and bs keep the old values, so the result
  // is compared with xs only.
  test::SetTensor(&copy.scale, {6}, std::vector<float>(6, 1.f));
  test::SetTensor(&copy.bias, {2, 3, 3, 3}, std::vector<float>(54, 0.f));
  EXPECT_EQ(copy.Run(), copy.xs);
}

TEST(AxpyComputeDeathTest, Shapes) {
  test::ScopedDevice dev;
  // N * C is 6, one more than the values given.
  AxpyRun short_scale({2, 3, 4}, 5);
  EXPECT_DEATH(short_scale.Run(), "Scale \\{5\\} must hold N \\* C values");
  AxpyRun rank1({6}, 6);
  EXPECT_DEATH(rank1.Run(), "must be equal, of rank 2 or more");
  AxpyRun unequal({2, 3, 4}, 6);
  // Both shapes hold 24 elements, so a check of the element count alone would let this pair
  // through.
  test::SetTensor(&unequal.bias, {2, 3, 2, 2}, std::vector<float>(24, 0.f));
  EXPECT_DEATH(unequal.Run(), "must be equal, of rank 2 or more");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

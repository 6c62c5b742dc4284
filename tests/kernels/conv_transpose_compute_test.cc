// The transposed convolution kernels as the registry hands them out: float
// against a naive transposed convolution, exactly on small integers and
// within a tolerance on random data, and through the identity
// <conv(y; W), x> = <y, conv_transpose(x; W)> with the naive convolution;
// int8 exactly against int32 sums scaled in the kernel's order, for both
// instruction families; the paths taken (depthwise, GEMM, the 1x1
// shortcut); the operator's filter left alone; the int8-output scaling of
// bias and relu6; the depthwise op type computing the same; the fatal
// checks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel_registry.h"
#include "kernels/arm/conv_transpose_compute.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"
#include "tests/support/conv_transpose_reference.h"
#include "tests/support/int8_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using FloatT = kernels::arm::Conv2DTransposeCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
using Int8F = kernels::arm::Conv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kFloat>;
using Int8I = kernels::arm::Conv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kInt8>;

using TShape = test::ConvTransposeShape;

// What the kernel must do with the shape.
enum class Path { kGemm, kDepthwise, kDepthwiseShapedGemm, kOneByOne };

// One row of the shape table. The row's index also picks its activation, bias and scale layout in
// the tests below, so inserting a row in the middle changes what the later rows run with. Row 0 is
// used on its own by FollowsTheInputSize, which relies on its column count of 128 per input pixel.
struct Case {
  std::string label;
  TShape s;
  // Read by the float test alone, through use_depthwise() and weights_packed(). kDepthwise expects
  // true and false, kDepthwiseShapedGemm true and true; kGemm and kOneByOne share the expectation
  // false and true.
  Path path;
};

// {num, ic, ih, iw, oc, g, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw, extra_h, extra_w}
const std::vector<Case> kCases = {
    {"4x4 s2 p1, m 128", {1, 16, 8, 8, 8, 1, 4, 4, 1, 1, 1, 1, 2, 2, 1, 1, 0, 0}, Path::kGemm},
    {"3x3 s1 two groups", {2, 6, 5, 7, 4, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, Path::kGemm},
    {"3x3 s3", {1, 4, 4, 5, 6, 1, 3, 3, 0, 0, 0, 0, 3, 3, 1, 1, 0, 0}, Path::kGemm},
    {"dilation 2", {1, 3, 5, 4, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 2, 2, 0, 0}, Path::kGemm},
    {"s1 d2 output_padding 1", {1, 3, 4, 5, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1},
     Path::kGemm},
    {"3x3 s2 output_padding 1", {1, 4, 6, 7, 5, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1},
     Path::kGemm},
    {"s3 output_size +2, +1", {1, 3, 4, 4, 4, 1, 3, 3, 1, 1, 1, 1, 3, 3, 1, 1, 2, 1}, Path::kGemm},
    {"uneven pads and strides", {1, 3, 5, 6, 4, 1, 3, 2, 0, 1, 2, 0, 2, 1, 1, 1, 0, 0},
     Path::kGemm},
    {"one pixel", {1, 3, 1, 1, 4, 1, 3, 3, 0, 0, 0, 0, 2, 2, 1, 1, 0, 0}, Path::kGemm},
    {"m 4 in blocks of 4", {1, 5, 3, 4, 1, 1, 2, 2, 0, 0, 0, 0, 2, 2, 1, 1, 0, 0}, Path::kGemm},
    {"depthwise s1", {1, 6, 7, 9, 6, 6, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, Path::kDepthwise},
    {"depthwise 4x4 s2", {2, 5, 6, 7, 5, 5, 4, 4, 1, 1, 1, 1, 2, 2, 1, 1, 0, 0},
     Path::kDepthwise},
    {"depthwise s2 output_padding 1", {1, 4, 5, 5, 4, 4, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1},
     Path::kDepthwise},
    {"depthwise s3", {1, 4, 5, 5, 4, 4, 3, 3, 1, 1, 1, 1, 3, 3, 1, 1, 0, 0},
     Path::kDepthwiseShapedGemm},
    {"depthwise dilation 2", {1, 4, 5, 6, 4, 4, 3, 3, 2, 2, 2, 2, 1, 1, 2, 2, 0, 0}, Path::kGemm},
    {"1x1", {2, 8, 5, 7, 12, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0}, Path::kOneByOne},
    {"1x1 two groups", {1, 6, 3, 5, 4, 2, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0}, Path::kOneByOne},
    {"1x1 larger output", {1, 8, 5, 7, 6, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2}, Path::kGemm},
};

// The record with its tensors.
struct Record {
  // param points at these members, so a Record must stay where it was built; a copy's param would
  // still point at the tensors of the first one. Helpers therefore take it by pointer.
  TensorZent x, filter, bias, out;
  operators::ConvParam param;
  // Sets dims and parameters but writes no element data. A test must fill the tensors before
  // Launch.
  Record(const TShape& s, bool with_bias, const FusedActivation& act) {
    x.Resize({s.num, s.ic, s.ih, s.iw});
    // Input channels come first and output channels are per group: the row "3x3 s1 two groups"
    // with 6 inputs, 4 outputs and 2 groups gets {6, 2, 3, 3}.
    filter.Resize({s.ic, s.oc / s.g, s.kh, s.kw});
    bias.Resize({s.oc});
    out.Resize({s.num, s.oc, s.oh(), s.ow()});
    param.x = &x;
    param.filter = &filter;
    // The bias tensor is sized either way, so tests can fill it unconditionally; the null pointer
    // is what makes a run biasless.
    param.bias = with_bias ? &bias : nullptr;
    param.output = &out;
    param.strides = {s.sh, s.sw};
    // Four values in the order top, bottom, left, right, which the row "uneven pads and strides"
    // (0, 1, 2, 0) tells apart.
    param.paddings = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{s.pt, s.pb, s.pl, s.pr});
    param.dilations = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{s.dh, s.dw});
    param.groups = s.g;
    param.activation_param = test::ToActivationParam(act);
  }
};

// Copies all of v with no size check, so the tensor must already be resized to hold at least
// v.size() elements of T.
template <typename T>
void Fill(TensorZent* t, const std::vector<T>& v) {
  std::copy(v.begin(), v.end(), t->mutable_data<T>());
}

// Runs a fresh float kernel once on the record and returns a copy of the output, so the same
// record can be run again without disturbing the first result. The result is empty when no kernel
// is found.
std::vector<float> RunFloat(const std::string& op_type, Record* r) {
  std::unique_ptr<KernelBase> k = test::ArmKernel(op_type, PrecisionType::kFloat, r->param);
  if (k == nullptr) return {};
  // Marks the output beforehand, so that elements the kernel leaves unwritten, or adds to instead
  // of overwriting, show up in the comparison.
  test::FillCanary(r->out.mutable_data<float>(), r->out.numel());
  k->Launch();
  return test::Values<float>(r->out);
}

// Tests index this list by row number modulo its size, so its length and order decide which
// activation each shape meets.
const std::vector<test::NamedActivation> kActs = {
    test::ActivationTable()[0], test::ActivationTable()[1], test::ActivationTable()[2],
    test::ActivationTable()[3]};

TEST(ConvTransposeCompute, FloatMatchesTheNaiveTransposedConvolution) {
  test::ScopedDevice dev;
  for (size_t i = 0; i < kCases.size(); ++i) {
    const Case& c = kCases[i];
    for (bool random : {false, true}) {
      // random counts as 0 or 1, so the two runs of a shape get neighbouring activations and
      // opposite bias settings: row 0 runs kActs[0] with bias on integers, then kActs[1] without
      // bias on random data.
      const test::NamedActivation& a = kActs[(i + random) % kActs.size()];
      const bool with_bias = (i + random) % 2 == 0;
      SCOPED_TRACE(c.label + " " + a.name + (with_bias ? " bias" : "") +
                   (random ? " random" : ""));
      // Seeds 3i, 3i + 1 and 3i + 2 never repeat across input, filter, bias and rows, so no two of
      // them share a seed.
      const std::vector<float> x = test::SmallIntsOrRandom(c.s.in_size(), 3 * i, random);
      const std::vector<float> w = test::SmallIntsOrRandom(c.s.w_size(), 3 * i + 1, random);
      const std::vector<float> b = test::SmallIntsOrRandom(c.s.oc, 3 * i + 2, random);
      Record r(c.s, with_bias, a.act);
      Fill(&r.x, x);
      Fill(&r.filter, w);
      Fill(&r.bias, b);
      // The reference sums hold neither bias nor activation; both are applied below, in double up
      // to the single conversion to float.
      const std::vector<double> sums = test::NaiveConvTransposeSums(c.s, x, w);
      std::vector<float> want(sums.size());
      const int plane = c.s.oh() * c.s.ow();
      for (size_t e = 0; e < sums.size(); ++e) {
        // e / plane counts channels across the whole batch and the modulo drops the image. With
        // two images of 4 channels and a 5x7 plane, e = 150 gives 150 / 35 = 4, then 4 % 4 = 0:
        // the first channel of the second image.
        const double bias = with_bias ? b[e / plane % c.s.oc] : 0.0;
        want[e] = test::RefActivation(static_cast<float>(sums[e] + bias), a.act);
      }
      std::unique_ptr<KernelBase> k;
      // Each call of the lambda builds a new kernel, so packing is redone for every thread count.
      // k lives outside so that the last kernel can still be asked for its path afterwards.
      const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
        k = test::ArmKernel("conv2d_transpose", PrecisionType::kFloat, r.param);
        test::FillCanary(r.out.mutable_data<float>(), r.out.numel());
        k->Launch();
        return test::Values<float>(r.out);
      });
      // Sums of small integers are exact in float whatever the order of addition, so they must
      // match bit for bit. Random data rounds differently by order and gets a tolerance.
      EXPECT_TRUE(random ? test::ExpectNear(want, got, 1e-5f) : test::BitEqual(want, got));
      const auto* kernel = dynamic_cast<FloatT*>(k.get());
      ASSERT_NE(kernel, nullptr);
      EXPECT_EQ(kernel->use_depthwise(),
                c.path == Path::kDepthwise || c.path == Path::kDepthwiseShapedGemm);
      EXPECT_EQ(kernel->weights_packed(), c.path != Path::kDepthwise);
      // Rows of the column buffer for one group. Row 0 has 8 * 4 * 4 = 128 rows and 8 * 8 columns,
      // so 8192 in total; the two-group 3x3 row has 2 * 18 * 35 = 1260. The size is expected on
      // every path, including those that are not plain GEMM.
      const int64_t m = int64_t{c.s.oc} / c.s.g * c.s.kh * c.s.kw;
      EXPECT_EQ(kernel->col_buffer_size(), c.s.g * m * c.s.ih * c.s.iw);
    }
  }
}

// <conv(y; W), x> = <y, conv_transpose(x; W)>: the convolution maps the
// transposed output back onto the product's grid (its rows and columns past
// the input's extent, from an output padding of at least the stride, are
// left out).
TEST(ConvTransposeCompute, IsTheAdjointOfTheConvolution) {
  test::ScopedDevice dev;
  dev.Threads(3);
  for (size_t i = 0; i < kCases.size(); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.label);
    const TShape& s = c.s;
    // Small integers keep both inner products exact, which is why they are compared below without
    // a tolerance.
    const std::vector<float> x = test::SmallInts(s.in_size(), 50 + i);
    const std::vector<float> w = test::SmallInts(s.w_size(), 60 + i);
    const std::vector<float> y = test::SmallInts(s.out_size(), 70 + i);
    Record r(s, false, FusedActivation());
    Fill(&r.x, x);
    Fill(&r.filter, w);
    const std::vector<float> t = RunFloat("conv2d_transpose", &r);
    // The forward convolution reads the transposed output, so input and output channels swap while
    // pads, strides and dilations stay. The filter needs no reordering: {ic, oc / g, kh, kw} is
    // already output channels first for this direction.
    const test::ConvShape conv{s.num, s.oc, s.oh(), s.ow(), s.ic, s.g, s.kh, s.kw,
                               s.pt, s.pb, s.pl, s.pr, s.sh, s.sw, s.dh, s.dw};
    // The convolution may yield a larger grid than x, never a smaller one, or the indexing below
    // would leave the plane. The row "1x1 larger output" goes from 5x7 to 6x9 and back to 6x9.
    ASSERT_GE(conv.oh(), s.ih);
    ASSERT_GE(conv.ow(), s.iw);
    const std::vector<float> back = test::NaiveConv(conv, y, w, nullptr, FusedActivation());
    double lhs = 0, rhs = 0;
    for (size_t e = 0; e < t.size(); ++e) lhs += double{t[e]} * y[e];
    size_t e = 0;
    for (int n = 0; n < s.num; ++n)
      for (int ch = 0; ch < s.ic; ++ch)
        for (int a = 0; a < s.ih; ++a)
          for (int b = 0; b < s.iw; ++b, ++e) {
            // x is dense and follows the running e, while back is addressed with the convolution's
            // own row and plane sizes. Using e for both would go wrong as soon as the grids
            // differ.
            rhs += double{x[e]} *
                   back[((static_cast<size_t>(n) * s.ic + ch) * conv.oh() + a) * conv.ow() + b];
          }
    EXPECT_EQ(lhs, rhs);
  }
}

TEST(ConvTransposeCompute, TheDepthwiseOpTypeComputesTheSame) {
  test::ScopedDevice dev;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    Record r(c.s, true, kActs[1].act);
    Fill(&r.x, test::RandomFloats(c.s.in_size(), 1));
    Fill(&r.filter, test::RandomFloats(c.s.w_size(), 2));
    Fill(&r.bias, test::RandomFloats(c.s.oc, 3));
    const std::vector<float> want = RunFloat("conv2d_transpose", &r);
    // Bit equality on random data demands the same arithmetic in the same order from both op
    // types, not merely close results.
    EXPECT_TRUE(test::BitEqual(want, RunFloat("depthwise_conv2d_transpose", &r)));
  }
}

// A new input size recomputes the column count and keeps the packing.
TEST(ConvTransposeCompute, FollowsTheInputSize) {
  test::ScopedDevice dev;
  // A copy, because the loop changes the input height.
  TShape s = kCases[0].s;
  Record r(s, true, FusedActivation());
  Fill(&r.filter, test::SmallInts(s.w_size(), 4));
  Fill(&r.bias, test::SmallInts(s.oc, 5));
  // One kernel serves all three launches; building it inside the loop would hide stale state from
  // an earlier size.
  std::unique_ptr<KernelBase> k = test::ArmKernel("conv2d_transpose", PrecisionType::kFloat, r.param);
  // Shrinks and then grows back, so a buffer size kept from the previous launch fails in either
  // direction.
  for (int h : {8, 5, 8}) {
    SCOPED_TRACE(h);
    s.ih = h;
    r.x.Resize({s.num, s.ic, s.ih, s.iw});
    // The output must follow the input before Launch, since the kernel does not resize it here and
    // refuses dims that do not fit.
    r.out.Resize({s.num, s.oc, s.oh(), s.ow()});
    const std::vector<float> x = test::SmallInts(s.in_size(), h);
    Fill(&r.x, x);
    k->Launch();
    const std::vector<double> sums = test::NaiveConvTransposeSums(s, x, test::SmallInts(s.w_size(), 4));
    const std::vector<float> b = test::SmallInts(s.oc, 5);
    std::vector<float> want(sums.size());
    const int plane = s.oh() * s.ow();
    // There is a single image, so e / plane is already the channel.
    for (size_t e = 0; e < sums.size(); ++e) want[e] = static_cast<float>(sums[e] + b[e / plane]);
    EXPECT_TRUE(test::BitEqual(want, test::Values<float>(r.out)));
    // 128 rows by h * 8 columns: 8192, then 5120, then 8192 again.
    EXPECT_EQ(dynamic_cast<FloatT*>(k.get())->col_buffer_size(), int64_t{128} * h * 8);
  }
}

// int8: the int32 sums are exact; the output stage is fma(multiplier,
// float(sum), bias) with the multiplier formed as the kernel forms it.
class ConvTransposeInt8 : public test::Int8FamilyTest {};

// Only the vector for the requested output type is filled; the other stays empty.
struct Int8Run {
  std::vector<float> f;
  std::vector<int8_t> q;
};

TEST_P(ConvTransposeInt8, MatchesTheInt32SumsScaledInTheKernelsOrder) {
  const float in_scale = 0.02f, out_scale = 0.05f;
  for (size_t i = 0; i < kCases.size(); ++i) {
    const Case& c = kCases[i];
    const TShape& s = c.s;
    const test::NamedActivation& a = kActs[i % kActs.size()];
    const bool with_bias = i % 2 == 0;
    // Rows 0, 3, 6 and so on use one scale for all channels; the rest have one scale per output
    // channel.
    const bool per_channel = i % 3 != 0;
    SCOPED_TRACE(c.label + " " + a.name + (with_bias ? " bias" : "") +
                 (per_channel ? " per channel" : " one scale"));
    const std::vector<int8_t> x = test::RandomInt8(s.in_size(), 10 + i);
    const std::vector<int8_t> w = test::RandomInt8(s.w_size(), 20 + i);
    const std::vector<float> b = test::RandomFloats(s.oc, 30 + i, -20.f, 20.f);
    std::vector<float> ws = per_channel ? test::RandomFloats(s.oc, 40 + i, 0.001f, 0.01f)
                                        : std::vector<float>{0.004f};
    const std::vector<double> sums = test::NaiveConvTransposeSums(s, x, w);
    for (bool int8_out : {false, true}) {
      SCOPED_TRACE(int8_out ? "int8 out" : "float out");
      Record r(s, with_bias, a.act);
      r.x.set_precision(PrecisionType::kInt8);
      Fill(&r.x, x);
      Fill(&r.filter, w);
      Fill(&r.bias, b);
      r.param.enable_int8 = true;
      r.param.input_scale = in_scale;
      r.param.output_scale = out_scale;
      r.param.weight_scale = ws;
      const std::vector<int8_t> filter_before = test::Values<int8_t>(r.filter);
      std::vector<float> want_f;
      std::vector<int8_t> want_q;
      FusedActivation act = a.act;
      // An int8 output is clipped in quantized units, so the limit becomes 6 / 0.05 = 120. Only
      // the reference's copy is rescaled; the record was built with the unscaled coefficient and
      // the kernel must convert it itself.
      if (int8_out && act.active_type == ActivationType::kRelu6) act.relu_clipped_coef /= out_scale;
      const int plane = s.oh() * s.ow();
      for (size_t e = 0; e < sums.size(); ++e) {
        const int oc = static_cast<int>(e / plane % s.oc);
        const float wsc = ws[per_channel ? oc : 0];
        // The order of the float operations matters: multiplying by 1 / out_scale can differ in
        // the last bit from dividing by out_scale, and the float comparison is bit for bit. The
        // bias, by contrast, is divided.
        const float mult = int8_out ? wsc * in_scale * (1.f / out_scale) : wsc * in_scale;
        const float bias = with_bias ? (int8_out ? b[oc] / out_scale : b[oc]) : 0.f;
        // fma rounds once; a separate multiply and add would round twice and could miss the
        // expected bits.
        const float v =
            test::RefActivation(std::fma(mult, static_cast<float>(sums[e]), bias), act);
        want_f.push_back(v);
        want_q.push_back(test::RefInt8(v));
      }
      // Runs a new kernel with 1 and then 4 threads, requires equal results, and hands back the
      // second run for comparison with the reference.
      const Int8Run got = [&] {
        Int8Run run;
        std::vector<Int8Run> runs;
        for (int threads : {1, 4}) {
          dev_.Threads(threads);
          std::unique_ptr<KernelBase> k = test::ArmKernel(
              "conv2d_transpose", PrecisionType::kInt8, r.param, int8_out ? "int8_out" : "fp32_out");
          k->Launch();
          if (int8_out) {
            run.q = test::Values<int8_t>(r.out);
          } else {
            run.f = test::Values<float>(r.out);
          }
          runs.push_back(run);
        }
        // The device belongs to the fixture, so the thread count is put back before the next case.
        dev_.Threads(1);
        EXPECT_TRUE(test::BitEqual(runs[0].q, runs[1].q));
        EXPECT_TRUE(test::BitEqual(runs[0].f, runs[1].f));
        return run;
      }();
      if (int8_out) {
        EXPECT_TRUE(test::BitEqual(want_q, got.q));
      } else {
        EXPECT_TRUE(test::BitEqual(want_f, got.f));
      }
      // The operator's filter keeps its data and dims.
      EXPECT_EQ(filter_before, test::Values<int8_t>(r.filter));
      EXPECT_EQ(r.filter.dims(), DDim({s.ic, s.oc / s.g, s.kh, s.kw}));
    }
  }
}

TEST_P(ConvTransposeInt8, Relu6AtOutputScaleOneTwentiethClipsAt120) {
  const TShape s{1, 2, 3, 3, 3, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1, 0, 0};
  FusedActivation relu6;
  relu6.has_active = true;
  relu6.active_type = ActivationType::kRelu6;
  relu6.relu_clipped_coef = 6.f;
  Record r(s, true, relu6);
  r.x.set_precision(PrecisionType::kInt8);
  Fill(&r.x, std::vector<int8_t>(s.in_size(), 100));
  Fill(&r.filter, std::vector<int8_t>(s.w_size(), 100));
  // Every output pixel sums between 2 and 8 products of 10000, which the multiplier 20 turns into
  // 400000 to 1600000, far above the limit. The third channel's bias becomes -1e6 / 0.05 = -2e7
  // and outweighs that, so it ends at 0.
  Fill(&r.bias, std::vector<float>{0.f, 0.f, -1e6f});
  r.param.input_scale = 1.f;
  r.param.output_scale = 0.05f;
  r.param.weight_scale = {1.f};
  std::unique_ptr<KernelBase> k =
      test::ArmKernel("conv2d_transpose", PrecisionType::kInt8, r.param, "int8_out");
  k->Launch();
  const std::vector<int8_t> got = test::Values<int8_t>(r.out);
  const size_t plane = static_cast<size_t>(s.oh()) * s.ow();
  // The plane is 5x5, so the first 50 values are the two clipped channels and the last 25 the
  // negative one.
  for (size_t e = 0; e < got.size(); ++e) EXPECT_EQ(got[e], e < 2 * plane ? 120 : 0) << e;
  const auto* kernel = dynamic_cast<Int8I*>(k.get());
  ASSERT_NE(kernel, nullptr);
  // The single weight scale is expanded to one entry per output channel. The expected value
  // repeats the kernel's multiplication order, since the vectors are compared exactly.
  EXPECT_EQ(kernel->channel_scales(), std::vector<float>(3, 1.f * 1.f * (1.f / 0.05f)));
}

INSTANTIATE_TEST_SUITE_P(Families, ConvTransposeInt8, test::Int8FamilyValues(),
                         test::Int8FamilyName);

// A record the kernels refuse, and the text.
struct FatalCase {
  std::string label;
  // Picks the kernel and also the starting record: "def" gets float tensors, any other alias gets
  // int8 tensors and one weight scale.
  std::string alias;
  // Called once the tensors are allocated and before the kernel is created, so it can break dims,
  // element types or parameters.
  std::function<void(Record*)> spoil;
  std::string text;
};

// Starts each case from one consistent shape, 3x3 in and 5x5 out, and spoils it so that the
// expected message names the cause.
TEST(ConvTransposeComputeDeathTest, RefusesWhatItCannotCompute) {
  const TShape s{1, 4, 3, 3, 4, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1, 0, 0};
  const std::vector<FatalCase> cases = {
      {"three scales for four channels", "fp32_out",
       [](Record* r) { r->param.weight_scale = {1.f, 2.f, 3.f}; },
       "weights scale size must equal to filter size"},
      {"three scales, int8 out", "int8_out",
       [](Record* r) { r->param.weight_scale = {1.f, 2.f, 3.f}; },
       "weights scale size must equal to filter size, scales size: 3, cout: 4"},
      {"5-dim input", "def", [](Record* r) { r->x.Resize({1, 4, 3, 3, 1}); },
       "conv_transpose input must have 4 dims"},
      {"filter dim 0", "def", [](Record* r) { r->filter.Resize({3, 4, 3, 3}); },
       "conv_transpose filter dim 0 must equal the input channels"},
      {"groups", "def", [](Record* r) { r->param.groups = 3; },
       "conv_transpose input channels must be a multiple of groups"},
      {"output channels", "def", [](Record* r) { r->out.Resize({1, 5, 5, 5}); },
       "conv_transpose output channels must be filter dim 1 x groups"},
      {"bias count", "def", [](Record* r) { r->bias.Resize({3}); },
       "conv_transpose bias must hold one value per output channel"},
      {"depthwise output beyond the input's reach", "def",
       [](Record* r) {
         // Groups, filter and channels are made to agree as a depthwise record, leaving the output
         // size as the only mismatch: 3 pixels at stride 2 with pad 1 and a 3-wide filter reach 5,
         // not 7.
         r->param.groups = 4;
         r->filter.Resize({4, 1, 3, 3});
         r->out.Resize({1, 4, 7, 7});
       },
       "conv_transpose output {1,4,7,7} does not match the input {1,4,3,3}"},
      {"float filter for int8", "fp32_out",
       [](Record* r) {
         // The dims stay as they were; only the element type is wrong.
         r->filter.Resize({4, 4, 3, 3});
         r->filter.mutable_data<float>();
       },
       "conv_transpose Filter"},
      {"int8 filter for float", "def",
       [](Record* r) {
         r->filter.Resize({4, 4, 3, 3});
         r->filter.mutable_data<int8_t>();
       },
       "conv_transpose Filter"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The block runs in a child process, so one case's abort does not stop the loop. Creation and
    // Launch are both inside, so the check may fire in either.
    EXPECT_DEATH(
        {
          Record r(s, true, FusedActivation());
          const bool int8 = c.alias != "def";
          if (int8) {
            r.x.mutable_data<int8_t>();
            r.filter.mutable_data<int8_t>();
            r.param.weight_scale = {1.f};
          } else {
            r.x.mutable_data<float>();
            r.filter.mutable_data<float>();
          }
          r.bias.mutable_data<float>();
          c.spoil(&r);
          std::unique_ptr<KernelBase> k = test::ArmKernel(
              "conv2d_transpose", int8 ? PrecisionType::kInt8 : PrecisionType::kFloat, r.param,
              c.alias);
          k->Launch();
        },
        test::LiteralPattern(c.text));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

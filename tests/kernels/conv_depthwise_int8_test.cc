// The int8 depthwise implementation (float and int8 output): channel
// multipliers, the bias and activation in output units, the filter raw or
// packed exactly as the entry's routine reads it (also after the input
// width changes), results exact against a naive convolution at 1, 3 and 4
// threads, and its fatal checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/depthwise/dw_int8.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "kernels/arm/conv/conv_depthwise.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"
#include "tests/support/depthwise_int8_reference.h"
#include "tests/support/int8_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::ConvShape;

// Channels c become ic, oc and groups alike, so the filter holds one k x k plane per channel. The
// padding p goes on all four sides, stride s on both axes, and dilation stays 1.
ConvShape Dw(int c, int h, int w, int k, int s, int p) {
  return ConvShape{1, c, h, w, c, c, k, k, p, p, p, p, s, s, 1, 1};
}

FusedActivation Act(bool on, ActivationType type) {
  FusedActivation a;
  // The coefficients are filled whatever the type, so one helper serves relu6, leaky relu and hard
  // swish. They are in real units here; the int8-output kernel is expected to rescale the ones
  // that depend on the output scale.
  a.has_active = on;
  a.active_type = type;
  a.relu_clipped_coef = 6.f;
  a.leaky_relu_alpha = 0.125f;
  a.hard_swish_threshold = 6.f;
  a.hard_swish_scale = 6.f;
  a.hard_swish_offset = 3.f;
  return a;
}

// One DepthwiseConv<kInt8, Out> on its own tensors, bound to a context.
template <PrecisionType Out>
class Int8Depthwise {
 public:
  using Kernel = kernels::arm::DepthwiseConv<PrecisionType::kInt8, Out>;
  using OutT = typename Kernel::OutT;

  // Filter, bias and scales are in place before SetParam. The input and output tensors get their
  // dims and data afterwards in Set, which works because the param holds their addresses. Filter,
  // bias and input draw from seed, seed + 1 and seed + 2.
  Int8Depthwise(const ConvShape& c, const FusedActivation& act, std::vector<float> weight_scale,
                uint32_t seed)
      : rec_(test::MakeConvRecord(c, true, act)), act_(act) {
    filter_ = test::RandomInt8(c.filter_size(), seed);
    bias_ = test::RandomFloats(c.oc, seed + 1, -4.f, 4.f);
    std::copy(filter_.begin(), filter_.end(), rec_->filter.mutable_data<int8_t>());
    std::copy(bias_.begin(), bias_.end(), rec_->bias.mutable_data<float>());
    operators::ConvParam& p = rec_->param;
    p.weight_scale = std::move(weight_scale);
    p.input_scale = 0.05f;
    p.output_scale = 0.1f;
    p.x = &x_;
    p.output = &out_;
    kernel_.SetParam(p);
    kernel_.SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
    Set(c, seed + 2);
  }

  // Input dims and data and the paddings of `c`, as shape inference would.
  void Set(const ConvShape& c, uint32_t seed) {
    // Want computes from c_ and in_, so both have to change together with the tensors. The kernel
    // is not told about the new shape: it can only notice it through its param at the next Launch.
    c_ = c;
    *rec_->param.paddings = {c.pt, c.pb, c.pl, c.pr};
    x_.Resize({c.num, c.ic, c.ih, c.iw});
    in_ = test::RandomInt8(c.in_size(), seed);
    std::copy(in_.begin(), in_.end(), x_.mutable_data<int8_t>());
    out_.Resize({c.num, c.oc, c.oh(), c.ow()});
  }

  // The naive convolution with the multipliers, bias and activation in the
  // kernel's order.
  std::vector<OutT> Want() const {
    // Scales come from the param the kernel was given, while bias and activation are passed in
    // real units; the last argument of the reference call tells it that the output is int8. Its
    // float results convert to int8 without loss, since a float holds every int8 value exactly.
    const operators::ConvParam& p = rec_->param;
    const test::DepthwiseInt8Layer layer{c_, p.weight_scale, p.input_scale, p.output_scale,
                                         bias_.data(), act_};
    const std::vector<float> want =
        test::NaiveDepthwiseInt8(layer, in_, filter_, Out == PrecisionType::kInt8);
    return std::vector<OutT>(want.begin(), want.end());
  }

  // The output is overwritten with a canary first, so an element the routine skips cannot pass on
  // a value left by an earlier run. A copy is returned because the next launch reuses the same
  // tensor.
  std::vector<OutT> Launch() {
    test::FillCanary(out_.mutable_data<OutT>(), static_cast<size_t>(out_.numel()));
    kernel_.Launch();
    return std::vector<OutT>(out_.data<OutT>(), out_.data<OutT>() + out_.numel());
  }

  // Want reads neither the output tensor nor the kernel, so it does not matter which of the two
  // arguments is evaluated first.
  void ExpectResult(test::ScopedDevice& dev) {
    EXPECT_TRUE(test::BitEqual(
        Want(), test::RunAtThreadCounts<OutT>(dev, [&] { return Launch(); })));
  }

  Kernel& kernel() { return kernel_; }
  operators::ConvParam& param() { return rec_->param; }
  const std::vector<int8_t>& filter() const { return filter_; }

 private:
  // Members are destroyed in reverse order, so kernel_, declared last, goes before the record and
  // tensors that its param points to. Keep it last.
  std::unique_ptr<test::ConvRecord> rec_;
  FusedActivation act_;
  ConvShape c_{};
  std::vector<int8_t> filter_, in_;
  std::vector<float> bias_;
  TensorZent x_, out_;
  Kernel kernel_;
};

template <typename T>
class DepthwiseConvInt8Kernel : public ::testing::Test {};
// Typed tests take types, not enum values, so each output precision is wrapped in a tag struct.
struct FloatOut {
  static constexpr PrecisionType kOut = PrecisionType::kFloat;
};
struct Int8Out {
  static constexpr PrecisionType kOut = PrecisionType::kInt8;
};
using OutTypes = ::testing::Types<FloatOut, Int8Out>;
TYPED_TEST_SUITE(DepthwiseConvInt8Kernel, OutTypes);

TYPED_TEST(DepthwiseConvInt8Kernel, PacksTheFilterExactlyWhenTheEntryReadsItPacked) {
  constexpr PrecisionType kOut = TypeParam::kOut;
  using T = Int8Depthwise<kOut>;
  test::ScopedDevice dev;
  const FusedActivation relu = Act(true, ActivationType::kRelu);
  const FusedActivation relu6 = Act(true, ActivationType::kRelu6);
  const FusedActivation leaky = Act(true, ActivationType::kLeakyRelu);
  const FusedActivation hard_swish = Act(true, ActivationType::kHardSwish);
  struct Row {
    const char* label;
    ConvShape shape;
    FusedActivation act;
    bool packed;
    bool five;
  };
  // Neighbouring rows isolate what flips the choice. At stride 1 with paddings 1, relu reads the
  // raw filter at width 10 but the packed one at width 9, and leaky relu packs even at width 10.
  // At stride 2 width 19 is raw and 18 packed. Both 5x5 rows pack.
  const std::vector<Row> rows = {
      {"3x3 s1 pads 1 iw 10 relu", Dw(9, 6, 10, 3, 1, 1), relu, false, false},
      {"3x3 s1 pads 1 iw 10 relu6", Dw(9, 6, 10, 3, 1, 1), relu6, false, false},
      {"3x3 s1 pads 0 iw 11", Dw(5, 6, 11, 3, 1, 0), relu, false, false},
      {"3x3 s1 pads 1 iw 9", Dw(9, 6, 9, 3, 1, 1), relu, true, false},
      {"3x3 s1 pads 1 iw 10 leaky_relu", Dw(9, 6, 10, 3, 1, 1), leaky, true, false},
      {"3x3 s1 pads 2 iw 12", Dw(12, 5, 12, 3, 1, 2), relu6, true, false},
      {"3x3 s2 pads 1 iw 19", Dw(8, 7, 19, 3, 2, 1), leaky, false, false},
      {"3x3 s2 pads 1 iw 18", Dw(8, 7, 18, 3, 2, 1), hard_swish, true, false},
      {"5x5 s1 pads 2", Dw(7, 6, 9, 5, 1, 2), hard_swish, true, true},
      {"5x5 s2 pads 2", Dw(10, 9, 11, 5, 2, 2), relu6, true, true},
  };
  uint32_t seed = 10;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // A step of 7 keeps the three tensor seeds of one row apart from the next row's: 17 to 19,
    // then 24 to 26.
    seed += 7;
    T t(r.shape, r.act, test::RandomFloats(r.shape.oc, seed, 0.001f, 0.01f), seed);
    // The launch has to come first: the kernel is bound before the input has dims, so the packing
    // and routine checked below are settled only when it runs.
    t.ExpectResult(dev);
    EXPECT_EQ(t.kernel().weights_packed(), r.packed);
    typename T::Kernel::Routine want;
    // The branch for the other output precision is discarded at compile time, so want is assigned
    // only routines that write this output type.
    if constexpr (kOut == PrecisionType::kInt8) {
      want = r.five ? conv_depthwise_5x5_int8_int8 : conv_depthwise_3x3_int8_int8;
    } else {
      want = r.five ? conv_depthwise_5x5_int8_fp32 : conv_depthwise_3x3_int8_fp32;
    }
    EXPECT_EQ(t.kernel().routine(), want);
  }
}

TYPED_TEST(DepthwiseConvInt8Kernel, FollowsTheInputWidthBetweenRawAndPackedFilters) {
  test::ScopedDevice dev;
  const FusedActivation relu6 = Act(true, ActivationType::kRelu6);
  struct Step {
    int stride, iw;
    bool packed;
  };
  // Both sequences go raw, packed, raw on one kernel object, so a filter form kept from the
  // previous width would show. The last stride 2 step uses 20 rather than 19, a raw width not seen
  // before.
  for (const auto& steps : std::vector<std::vector<Step>>{
           {{1, 10, false}, {1, 9, true}, {1, 10, false}},
           {{2, 19, false}, {2, 18, true}, {2, 20, false}}}) {
    const int s = steps[0].stride;
    // Eleven channels fill one block of 8 and leave 3 over, and the single filter scale has to
    // serve all of them.
    Int8Depthwise<TypeParam::kOut> t(Dw(11, 7, steps[0].iw, 3, s, 1), relu6, {0.004f}, 70);
    uint32_t seed = 71;
    for (const Step& st : steps) {
      SCOPED_TRACE("stride " + std::to_string(s) + " iw " + std::to_string(st.iw));
      t.Set(Dw(11, 7, st.iw, 3, s, 1), seed++);
      t.ExpectResult(dev);
      EXPECT_EQ(t.kernel().weights_packed(), st.packed);
    }
  }
}

TYPED_TEST(DepthwiseConvInt8Kernel, ChannelScalesAndThePackedFilter) {
  constexpr PrecisionType kOut = TypeParam::kOut;
  test::ScopedDevice dev;
  // Paddings of 2 make this layer read the packed filter, which the layout check at the end needs.
  Int8Depthwise<kOut> t(Dw(16, 5, 9, 3, 1, 2), Act(true, ActivationType::kHardSwish), {0.02f},
                        90);
  t.ExpectResult(dev);
  // The comparison is exact, so the factors are multiplied in the kernel's order; regrouping them
  // could change the last bit. The value is about 0.01 for int8 output and 0.001 for float output.
  const float want = kOut == PrecisionType::kInt8 ? 0.02f * 0.05f * (1.f / 0.1f) : 0.02f * 0.05f;
  ASSERT_EQ(t.kernel().channel_scales().size(), 16u);
  for (float s : t.kernel().channel_scales()) EXPECT_EQ(s, want);
  const FusedActivation& a = t.kernel().activation();
  // With int8 output the hard swish constants are divided by the output scale, giving about 60, 60
  // and 30; with float output they stay 6, 6 and 3.
  const float div = kOut == PrecisionType::kInt8 ? 0.1f : 1.f;
  EXPECT_EQ(a.hard_swish_threshold, 6.f / div);
  EXPECT_EQ(a.hard_swish_scale, 6.f / div);
  EXPECT_EQ(a.hard_swish_offset, 3.f / div);
  const TensorZent& packed = t.kernel().packed_weights();
  // Sixteen channels make 2 blocks of 8 lanes, each block holding 9 taps.
  EXPECT_EQ(packed.dims(), DDim({2, 1, 9, 8}));
  const int8_t* p = packed.data<int8_t>();
  for (int c = 0; c < 16; ++c) {
    // Lanes are interleaved within a tap. Channel 10, tap 4 lies in block 1, lane 2, so it is read
    // at (1 * 9 + 4) * 8 + 2 = 106, against 10 * 9 + 4 = 94 in the raw filter.
    for (int e = 0; e < 9; ++e) ASSERT_EQ(p[((c / 8) * 9 + e) * 8 + c % 8], t.filter()[c * 9 + e]);
  }
}

TEST(DepthwiseConvInt8KernelDeathTest, ScaleCountFilterSizeAndContext) {
  test::ScopedDevice dev;
  using K = kernels::arm::DepthwiseConv<PrecisionType::kInt8, PrecisionType::kInt8>;
  const FusedActivation none;
  // Int8Depthwise binds a context in its constructor, so here it only supplies tensors and a
  // param, and a second kernel is launched that can be left without one.
  auto prepare = [&](const ConvShape& c, std::vector<float> scales, bool with_context) {
    Int8Depthwise<PrecisionType::kInt8> t(c, none, std::move(scales), 3);
    K kernel;
    kernel.SetParam(t.param());
    if (with_context) {
      kernel.SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
    }
    kernel.Launch();
  };
  // Four scales for 16 channels is neither one shared scale nor one per channel.
  EXPECT_DEATH(prepare(Dw(16, 9, 9, 3, 1, 1), std::vector<float>(4, 0.01f), true),
               test::LiteralPattern("weights scale size must = filter size or = 1"));
  EXPECT_DEATH(prepare(Dw(4, 9, 9, 7, 1, 3), {0.01f}, true),
               test::LiteralPattern("this type dw conv not impl"));
  EXPECT_DEATH(prepare(Dw(4, 9, 9, 3, 1, 1), {0.01f}, false),
               test::LiteralPattern("Check failed: this->ctx_: "));
  // Stride 2, paddings 1, width 19 with hard_swish: the fast leaves refuse it.
  Int8Depthwise<PrecisionType::kInt8> t(Dw(4, 9, 19, 3, 2, 1),
                                        Act(true, ActivationType::kHardSwish), {0.01f}, 4);
  // The layer is built outside the macro, so only the launch itself can satisfy the expected
  // death.
  EXPECT_DEATH(t.Launch(), test::LiteralPattern("this act_type: 4 fuse not support"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// The float depthwise implementation as the convolution kernel creates it:
// the entry by filter size, the filter packed exactly when the entry's
// routine reads it packed (also after the input changes), results against
// a naive convolution at 1, 3 and 4 threads, and its fatal checks.
#include "backends/arm/math/depthwise/dw_fp32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/kernel_registry.h"
#include "kernels/arm/conv/conv_depthwise.h"
#include "kernels/arm/conv_compute.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"
#include "tests/support/conv_under_test.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::ConvShape;
using Depthwise = kernels::arm::DepthwiseConv<PrecisionType::kFloat, PrecisionType::kFloat>;

// A depthwise shape: c channels of h x w, a k x k filter, stride s, paddings.
ConvShape Dw(int c, int h, int w, int k, int s, int pt, int pb, int pl, int pr) {
  // Paddings are given per side because the choice between raw and packed depends on how they pair
  // up. For example, 9 x 9 with k 3, stride 2 and paddings 1, 0, 1, 0 gives (9 + 1 - 3) / 2 + 1 =
  // 4 outputs per axis.
  return ConvShape{1, c, h, w, c, c, k, k, pt, pb, pl, pr, s, s, 1, 1};
}

// "depthwise_conv2d" from the registry with its tensors, bound; results
// bitwise equal to the naive convolution at every thread count.
class DepthwiseUnderTest : public test::ConvUnderTest {
 public:
  // Binding happens here, so a test can launch right after construction and later change the input
  // through Set on the same kernel.
  DepthwiseUnderTest(const ConvShape& c, const FusedActivation& act, uint32_t seed)
      : ConvUnderTest("depthwise_conv2d", c, /*with_bias=*/true, act, seed) {
    Bind();
  }

  void ExpectResult(test::ScopedDevice& dev) {
    EXPECT_TRUE(
        test::BitEqual(want(), test::RunAtThreadCounts<float>(dev, [&] { return Launch(); })));
  }
};

// The coefficients keep the struct's defaults, so the relu6 rows clip at whatever default it
// carries.
FusedActivation Act(bool on, ActivationType type) {
  FusedActivation a;
  a.has_active = on;
  a.active_type = type;
  return a;
}

TEST(DepthwiseConv, PacksTheFilterExactlyWhenTheEntryReadsItPacked) {
  test::ScopedDevice dev;
  const FusedActivation relu6 = Act(true, ActivationType::kRelu6);
  const FusedActivation off_hard_swish = Act(false, ActivationType::kHardSwish);
  struct Row {
    const char* label;
    ConvShape shape;
    FusedActivation act;
    bool packed;
    Depthwise::Routine routine;
  };
  // In the raw 3x3 rows the top padding equals the left, the bottom equals the right, and none
  // exceeds 1; each packed 3x3 row breaks one of these. For 5x5 at stride 2, width 17 is raw and
  // 16 packed. The hard swish row packs at width 17 although has_active is false, so the type
  // alone counts there.
  const std::vector<Row> rows = {
      {"3x3 pads 1111", Dw(6, 7, 9, 3, 1, 1, 1, 1, 1), relu6, false, conv_depthwise_3x3_fp32},
      {"3x3 pads 0000", Dw(5, 6, 6, 3, 1, 0, 0, 0, 0), relu6, false, conv_depthwise_3x3_fp32},
      {"3x3 s2 pads 1010", Dw(4, 9, 9, 3, 2, 1, 0, 1, 0), relu6, false, conv_depthwise_3x3_fp32},
      {"3x3 pads 2222", Dw(6, 5, 6, 3, 1, 2, 2, 2, 2), relu6, true, conv_depthwise_3x3_fp32},
      {"3x3 pads 1100", Dw(6, 5, 6, 3, 1, 1, 1, 0, 0), relu6, true, conv_depthwise_3x3_fp32},
      {"3x3 s2 pads 0111", Dw(9, 8, 8, 3, 2, 0, 1, 1, 1), relu6, true, conv_depthwise_3x3_fp32},
      {"5x5 s2 pads 2222 iw 17", Dw(5, 9, 17, 5, 2, 2, 2, 2, 2), relu6, false,
       conv_depthwise_5x5_fp32},
      {"5x5 s2 pads 2222 iw 16", Dw(5, 9, 16, 5, 2, 2, 2, 2, 2), relu6, true,
       conv_depthwise_5x5_fp32},
      {"5x5 s2 iw 17, hard_swish type without has_active", Dw(5, 9, 17, 5, 2, 2, 2, 2, 2),
       off_hard_swish, true, conv_depthwise_5x5_fp32},
      {"5x5 s1 pads 2222", Dw(7, 6, 8, 5, 1, 2, 2, 2, 2), relu6, true, conv_depthwise_5x5_fp32},
  };
  uint32_t seed = 10;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    DepthwiseUnderTest t(r.shape, r.act, seed += 5);
    // Launching comes before the checks below because the filter form follows the input the kernel
    // meets at launch.
    t.ExpectResult(dev);
    // A null pointer would mean the convolution kernel chose another implementation; stopping here
    // avoids dereferencing it.
    ASSERT_NE(t.depthwise(), nullptr);
    EXPECT_EQ(t.depthwise()->weights_packed(), r.packed);
    EXPECT_EQ(t.depthwise()->routine(), r.routine);
  }
}

TEST(DepthwiseConv, PackedFilterOfThirtyChannels) {
  test::ScopedDevice dev;
  // Thirty is not a multiple of 4, so the last packed block is only half filled. Paddings of 2
  // make the routine read the packed filter.
  DepthwiseUnderTest t(Dw(30, 5, 5, 3, 1, 2, 2, 2, 2), Act(true, ActivationType::kRelu), 40);
  t.ExpectResult(dev);
  const TensorZent& packed = t.depthwise()->packed_weights();
  // The channel count is rounded up to 32, that is 8 blocks of 4 lanes.
  EXPECT_EQ(packed.dims(), DDim({32, 1, 3, 3}));
  const float* p = packed.data<float>();
  for (int c = 0; c < 32; ++c) {
    for (int e = 0; e < 9; ++e) {
      // Lanes 30 and 31 have no source channel and must be zero; reading the raw filter for them
      // would run past its end.
      const float want = c < 30 ? t.filter()[c * 9 + e] : 0.f;
      // Channel 29, tap 2 lies in block 7, lane 1, so it is read at (7 * 9 + 2) * 4 + 1 = 261,
      // against 29 * 9 + 2 = 263 in the raw filter.
      ASSERT_EQ(p[((c / 4) * 9 + e) * 4 + c % 4], want) << "channel " << c << " tap " << e;
    }
  }
}

TEST(DepthwiseConv, FollowsTheInputBetweenRawAndPackedFilters) {
  test::ScopedDevice dev;
  const FusedActivation relu = Act(true, ActivationType::kRelu);
  {
    // 5x5 stride 2: the raw filter needs iw > 16.
    DepthwiseUnderTest t(Dw(6, 9, 17, 5, 2, 2, 2, 2, 2), relu, 50);
    uint32_t seed = 51;
    // Going back to a raw width after 16 shows that packing leaves the raw filter usable and that
    // the choice is made anew.
    for (const auto& step :
         std::vector<std::pair<int, bool>>{{17, false}, {16, true}, {20, false}}) {
      SCOPED_TRACE("iw " + std::to_string(step.first));
      t.Set(Dw(6, 9, step.first, 5, 2, 2, 2, 2, 2), seed++);
      t.ExpectResult(dev);
      EXPECT_EQ(t.depthwise()->weights_packed(), step.second);
    }
  }
  {
    // 3x3: the shared paddings change with the input ("SAME" resolved),
    // and once without it.
    DepthwiseUnderTest t(Dw(5, 8, 8, 3, 2, 0, 1, 0, 1), relu, 60);
    t.ExpectResult(dev);
    EXPECT_FALSE(t.depthwise()->weights_packed());
    // A left padding of 2 is enough to force the packed filter.
    t.Set(Dw(5, 9, 9, 3, 2, 1, 1, 2, 1), 61);
    t.ExpectResult(dev);
    EXPECT_TRUE(t.depthwise()->weights_packed());
    // Only the left padding changes here. Input stays 9 x 9 and output 5 x 5, since (9 + 3 - 3) /
    // 2 + 1 and (9 + 2 - 3) / 2 + 1 both give 5. A kernel that compared dims alone would keep the
    // packed filter.
    t.Set(Dw(5, 9, 9, 3, 2, 1, 1, 1, 1), 62);
    t.ExpectResult(dev);
    EXPECT_FALSE(t.depthwise()->weights_packed());
  }
}

TEST(DepthwiseConvDeathTest, FilterSizeAndContext) {
  test::ScopedDevice dev;
  const FusedActivation none;
  // The kernel class is built directly instead of through the registry, so an unsupported filter
  // size reaches its own check and the context can be left out.
  auto run = [&](const ConvShape& c, bool with_context) {
    auto rec = test::MakeConvRecord(c, false, none);
    // This allocates the filter as float without filling it; the values are irrelevant because
    // both cases are expected to abort.
    rec->filter.mutable_data<float>();
    TensorZent x, out;
    x.Resize({c.num, c.ic, c.ih, c.iw});
    x.mutable_data<float>();
    out.Resize({c.num, c.oc, c.oh(), c.ow()});
    rec->param.x = &x;
    rec->param.output = &out;
    // Declared after the tensors its param points to, so it is destroyed before them.
    Depthwise kernel;
    kernel.SetParam(rec->param);
    if (with_context) {
      kernel.SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
    }
    kernel.Launch();
  };
  // Padding 3 keeps the 9 x 9 output valid, leaving the filter size as the only thing to refuse;
  // the message ends with that size.
  EXPECT_DEATH(run(Dw(4, 9, 9, 7, 1, 3, 3, 3, 3), true),
               test::LiteralPattern("this type dw conv not impl: 7"));
  // The 3x3 shape is a supported one, so the missing context is what ends this run.
  EXPECT_DEATH(run(Dw(4, 9, 9, 3, 1, 1, 1, 1, 1), false),
               test::LiteralPattern("Check failed: this->ctx_: "));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

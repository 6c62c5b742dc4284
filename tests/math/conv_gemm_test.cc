// conv1x1s1_gemm and conv_im2col_gemm against a convolution written out as
// nested loops, exactly on small integers: groups, dilations, uneven
// paddings, strides, and the GEMV groups (one pixel, one output channel).
// Input, weights, bias and output sit against guard pages on either side.
#include <gtest/gtest.h>

#include <vector>

#include "backends/arm/math/conv/conv_gemm.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

using Conv = test::ConvShape;

// The weights in the routines' layout: packed per group for a GEMM, raw
// when every group is a GEMV.
std::vector<float> RoutineWeights(const Conv& c, const std::vector<float>& raw) {
  const int m = c.m(), k = c.k(), n = c.oh() * c.ow();
  if (n == 1 || m == 1) return raw;
  const int64_t stride = sgemm_packed_group_size(m, k);
  std::vector<float> packed(static_cast<size_t>(stride) * c.groups, 0.f);
  for (int g = 0; g < c.groups; ++g) {
    const std::vector<float> group(raw.begin() + static_cast<size_t>(g) * m * k,
                                   raw.begin() + static_cast<size_t>(g + 1) * m * k);
    const auto p = test::RefPackA(group, k, 0, m, 0, k, 1.f);
    std::copy(p.begin(), p.end(), packed.begin() + g * stride);
  }
  return packed;
}

using ConvFn = void (*)(const float*, float*, int, int, int, int, int, int, int, const float*,
                        const float*, const ConvGeometry&, ARMContext*);

void RunCase(ConvFn fn, const Conv& c, int case_index) {
  const auto acts = test::ActivationTable();
  const test::NamedActivation& act = acts[case_index % 5];
  const bool with_bias = case_index % 3 != 2;
  SCOPED_TRACE(c.Name() + " " + act.name + (with_bias ? " bias" : ""));
  const uint32_t seed = 100 + case_index;
  const auto in = test::SmallInts(static_cast<size_t>(c.num) * c.ic * c.ih * c.iw, seed);
  const auto raw = test::SmallInts(static_cast<size_t>(c.oc) * c.k(), seed + 1);
  const auto bias = test::SmallInts(c.oc, seed + 2);
  const auto want = test::NaiveConv(c, in, raw, with_bias ? bias.data() : nullptr, act.act);
  const auto weights = RoutineWeights(c, raw);
  const auto params = test::MakeConvRecord(c, with_bias, act.act);
  DeviceInfo::Global().ReserveWorkspace(static_cast<int64_t>(c.k()) * c.oh() * c.ow() * 4);
  for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
    GuardedBuffer<float> gin(in, guard), gw(weights, guard), gbias(bias, guard);
    GuardedBuffer<float> gout(want.size(), guard);
    test::FillCanary(gout.data(), gout.size());
    ARMContext ctx;
    fn(gin.data(), gout.data(), c.num, c.oc, c.oh(), c.ow(), c.ic, c.ih, c.iw, gw.data(),
       with_bias ? gbias.data() : nullptr, MakeConvGeometry(params->param), &ctx);
    if (act.act.has_active && act.act.active_type == ActivationType::kHardSwish) {
      EXPECT_TRUE(test::ExpectNear(want, gout.ToVector(), 1e-6f));
    } else {
      EXPECT_TRUE(test::BitEqual(want, gout.ToVector()));
    }
  }
}

// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
const std::vector<Conv> k1x1 = {
    {1, 4, 1, 1, 6, 2, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},     // one pixel: GEMV per group
    {2, 6, 7, 7, 3, 3, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},     // one channel per group, 49 pixels
    {2, 8, 5, 6, 12, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},    // one GEMM per image
    {1, 6, 4, 5, 9, 3, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},     // 3 rows per group: 4-row packing
    {1, 16, 3, 5, 20, 2, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},   // 10 rows per group
    {1, 3, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},     // one pixel, one channel
};
const std::vector<Conv> kIm2col = {
    {1, 4, 6, 6, 8, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},     // stride-1 form
    {2, 6, 8, 8, 6, 2, 3, 3, 0, 1, 0, 1, 2, 2, 1, 1},     // uneven paddings, stride 2
    {1, 4, 9, 9, 6, 2, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},     // stride-2 form
    {1, 3, 7, 7, 5, 1, 3, 3, 0, 0, 0, 0, 1, 1, 2, 2},     // dilation 2: 3x3 output
    {1, 2, 3, 3, 4, 1, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1},     // padding 2 on a 3x3 plane
    {2, 4, 7, 6, 6, 2, 3, 2, 2, 0, 1, 3, 2, 1, 1, 2},     // everything uneven
    {1, 8, 5, 5, 4, 4, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},     // one channel per group
    {1, 4, 4, 4, 4, 4, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},     // depthwise
    {2, 6, 3, 3, 10, 2, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1},    // one pixel per group
    {1, 2, 5, 4, 2, 2, 5, 4, 0, 0, 0, 0, 1, 1, 1, 1},     // one pixel, one channel
    {1, 3, 8, 8, 7, 1, 1, 1, 0, 0, 0, 0, 2, 2, 1, 1},     // 1x1 stride 2
    {1, 5, 9, 11, 9, 1, 5, 5, 2, 2, 2, 2, 1, 1, 1, 1},    // 5x5
};

TEST(ConvGemm, Conv1x1MatchesNaive) {
  test::ScopedDevice dev;
  for (size_t i = 0; i < k1x1.size(); ++i) RunCase(conv1x1s1_gemm, k1x1[i], static_cast<int>(i));
}

TEST(ConvGemm, Im2colGemmMatchesNaive) {
  test::ScopedDevice dev;
  for (size_t i = 0; i < kIm2col.size(); ++i)
    RunCase(conv_im2col_gemm, kIm2col[i], static_cast<int>(i));
  // The 1x1 shapes through im2col give the same results.
  for (size_t i = 0; i < k1x1.size(); ++i)
    RunCase(conv_im2col_gemm, k1x1[i], static_cast<int>(i + 1));
}

TEST(ConvGemm, FourThreadsAndSmallCache) {
  test::ScopedDevice dev;
  dev.Threads(4).Caches(32768, 16384, 0);
  for (size_t i = 0; i < k1x1.size(); ++i) RunCase(conv1x1s1_gemm, k1x1[i], static_cast<int>(i));
  for (size_t i = 0; i < kIm2col.size(); ++i)
    RunCase(conv_im2col_gemm, kIm2col[i], static_cast<int>(i + 2));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

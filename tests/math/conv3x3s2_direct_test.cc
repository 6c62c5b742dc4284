// The direct 3x3 stride-2 routines against a convolution written out as
// loops, exactly on small integers: one output row, widths that are not a
// multiple of 4, output channels outside the blocks of 4, the three-channel
// path, uneven paddings, bands cut by a small cache; with guard pages on
// every buffer and threads 1, 3 and 4 bitwise equal. Also the weight
// layouts the kernel prepares for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/arm/math/conv/conv3x3s2_direct.h"
#include "backends/arm/math/conv/weight_pack.h"
#include "core/device_info.h"
#include "kernels/arm/conv/conv_direct.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"

namespace morvik {
namespace zent {
namespace {

using test::ConvShape;
using test::Guard;
using test::GuardedBuffer;

// The layouts the routines read, written out: [block][ic][tap][4], or for
// the three-channel path [block][tap][ic][4]; lanes past oc are 0.
std::vector<float> DirectLayout(const ConvShape& c, const std::vector<float>& raw, bool c3) {
  const int blocks = (c.oc + 3) / 4;
  std::vector<float> out(static_cast<size_t>(blocks) * c.ic * 9 * 4);
  for (int b = 0; b < blocks; ++b)
    for (int ci = 0; ci < c.ic; ++ci)
      for (int t = 0; t < 9; ++t)
        for (int j = 0; j < 4; ++j) {
          const int o = 4 * b + j;
          const size_t at = c3 ? ((static_cast<size_t>(b) * 9 + t) * c.ic + ci) * 4 + j
                               : ((static_cast<size_t>(b) * c.ic + ci) * 9 + t) * 4 + j;
          out[at] = o < c.oc ? raw[(static_cast<size_t>(o) * c.ic + ci) * 9 + t] : 0.f;
        }
  return out;
}

bool ThreeChannelPath(const ConvShape& c) { return c.ic == 3 && c.oc % 4 == 0; }

// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
const std::vector<ConvShape> kShapes = {
    {1, 4, 2, 9, 6, 1, 3, 3, 1, 0, 1, 1, 2, 2, 1, 1},    // one output row; ow 5; 4 + 2 channels
    {1, 3, 9, 9, 8, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},    // three-channel path, odd oh
    {1, 3, 9, 9, 6, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},    // three channels, general path
    {2, 5, 9, 10, 4, 1, 3, 3, 0, 0, 0, 0, 2, 2, 1, 1},   // no padding, odd ih
    {1, 2, 11, 7, 13, 1, 3, 3, 2, 0, 0, 2, 2, 2, 1, 1},  // uneven paddings, 3 blocks + 1
    {1, 1, 5, 5, 1, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},    // one channel in and out
    {1, 17, 6, 37, 9, 1, 3, 3, 1, 1, 0, 1, 2, 2, 1, 1},  // wide rows, many input channels
    {1, 3, 16, 20, 12, 1, 3, 3, 0, 1, 0, 1, 2, 2, 1, 1}, // three-channel path, even sizes
    {2, 3, 7, 5, 4, 1, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1},    // three-channel path, padding 2
};

// Runs a case at 1, 3 and 4 threads with the workspace the direct kernel
// reserves, against guard pages after and before every buffer.
void RunCase(test::ScopedDevice& dev, const ConvShape& c, int case_index) {
  const auto acts = test::ActivationTable();
  const test::NamedActivation& act = acts[case_index % 5];
  const bool with_bias = case_index % 3 != 2;
  SCOPED_TRACE(c.Name() + " " + act.name + (with_bias ? " bias" : ""));
  const uint32_t seed = 300 + case_index;
  const auto in = test::SmallInts(c.in_size(), seed);
  const auto raw = test::SmallInts(c.filter_size(), seed + 1);
  const auto bias = test::SmallInts(c.oc, seed + 2);
  const auto want = test::NaiveConv(c, in, raw, with_bias ? bias.data() : nullptr, act.act);
  const auto weights = DirectLayout(c, raw, ThreeChannelPath(c));
  const auto rec = test::MakeConvRecord(c, with_bias, act.act);
  for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
    GuardedBuffer<float> gin(in, guard), gw(weights, guard), gbias(bias, guard);
    GuardedBuffer<float> gout(want.size(), guard);
    const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
      ARMContext ctx;
      DeviceInfo::Global().ReserveWorkspace(kernels::arm::direct_conv_workspace_bytes(
          c.ic, c.oh(), c.ow(), 3, 2, ctx.threads(), DeviceInfo::Global().llc_size()));
      test::FillCanary(gout.data(), gout.size());
      conv_3x3s2_direct_fp32(gin.data(), gout.data(), c.num, c.oc, c.oh(), c.ow(), c.ic, c.ih, c.iw,
                             gw.data(), with_bias ? gbias.data() : nullptr,
                             MakeConvGeometry(rec->param), &ctx);
      return gout.ToVector();
    });
    if (act.act.has_active && act.act.active_type == ActivationType::kHardSwish) {
      EXPECT_TRUE(test::ExpectNear(want, got, 1e-6f));
    } else {
      EXPECT_TRUE(test::BitEqual(want, got));
    }
  }
}

TEST(Conv3x3s2Direct, MatchesNaiveInOneBand) {
  test::ScopedDevice dev;
  dev.Caches(32768, 1 << 20, 0);
  for (size_t i = 0; i < kShapes.size(); ++i) RunCase(dev, kShapes[i], static_cast<int>(i));
}

TEST(Conv3x3s2Direct, MatchesNaiveInTwoRowBands) {
  // A budget below one band: every band holds two output rows.
  test::ScopedDevice dev;
  dev.Caches(1024, 1024, 0);
  for (size_t i = 0; i < kShapes.size(); ++i) RunCase(dev, kShapes[i], static_cast<int>(i + 1));
}

TEST(Conv3x3s2Direct, RowBlock) {
  // {numerator, denominator, oh, rows}: truncated, at most oh, even, >= 2.
  const std::vector<std::vector<int64_t>> cases = {
      {100, 10, 64, 10}, {100, 10, 7, 6}, {100, 10, 1, 2}, {35, 10, 64, 2},
      {-50, 10, 64, 2},  {100, 0, 64, 2}, {99, 9, 64, 10}, {1, 1000, 64, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(conv3x3s2_direct_h_block(c[0], c[1], static_cast<int>(c[2])), c[3])
        << c[0] << " / " << c[1] << " oh " << c[2];
  }
  // ow 5: wout_round 8, win_round 17; 3 channels, 2 threads, 64 KiB:
  // (16384 - 51) / (64 + 102) = 98 -> at most oh.
  EXPECT_EQ(conv3x3s2_direct_fp32_h_block(3, 40, 5, 2, 65536), 40);
  EXPECT_EQ(conv3x3s2_direct_fp32_h_block(3, 200, 5, 2, 65536), 98);
}

TEST(DirectConvWeights, BlocksOfFourAndTheThreeChannelVariant) {
  // ic 3 with oc 32 takes the variant; oc 30 and stride 1 the plain blocks
  // (two zero lanes in the last block for oc 30).
  const std::vector<std::pair<ConvShape, int>> cases = {
      {{1, 3, 9, 9, 32, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1}, 2},
      {{1, 3, 9, 9, 30, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1}, 2},
      {{1, 3, 9, 9, 32, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, 1},
      {{1, 5, 9, 9, 6, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1}, 2},
  };
  for (const auto& entry : cases) {
    const ConvShape& c = entry.first;
    SCOPED_TRACE(c.Name());
    const auto raw = test::SmallInts(c.filter_size(), 7, 1, 9);
    TensorZent filter;
    filter.Resize({c.oc, c.ic, 3, 3});
    std::copy(raw.begin(), raw.end(), filter.mutable_data<float>());
    TensorZent packed;
    kernels::arm::direct_conv_trans_weights(filter, &packed, entry.second);
    EXPECT_EQ(packed.dims(), DDim({(c.oc + 3) / 4 * 4, c.ic, 3, 3}));
    const bool c3 = ThreeChannelPath(c) && entry.second == 2;
    const auto want = DirectLayout(c, raw, c3);
    EXPECT_TRUE(test::BitEqual(
        want, std::vector<float>(packed.data<float>(), packed.data<float>() + want.size())));
  }
}

TEST(DirectConvWeights, Int8BlocksOfEight) {
  // oc 20: three blocks of 8, the last four lanes zero.
  const int oc = 20, ic = 2, kk = 9;
  std::vector<int8_t> raw(static_cast<size_t>(oc) * ic * kk);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<int8_t>(i % 101 + 1);
  std::vector<int8_t> packed(static_cast<size_t>(24) * ic * kk, -1);
  repack_filter_oc_blocks(raw.data(), packed.data(), oc, ic, kk);
  for (int b = 0; b < 3; ++b)
    for (int ci = 0; ci < ic; ++ci)
      for (int t = 0; t < kk; ++t)
        for (int j = 0; j < 8; ++j) {
          const int o = 8 * b + j;
          const int8_t want = o < oc ? raw[(o * ic + ci) * kk + t] : 0;
          ASSERT_EQ(packed[((b * ic + ci) * kk + t) * 8 + j], want) << b << " " << ci << " " << t;
        }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

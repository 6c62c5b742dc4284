// The fp32 depthwise entries against a naive depthwise convolution, over a
// table of kernels, strides, paddings, widths (every width class and column
// plan of the routines), heights, channel counts, bias and activations; on
// page-guarded input, weights, bias and output, with the workspace checked
// for writes past what the routine reserved.
#include "backends/arm/math/depthwise/dw_fp32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/device_info.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"
#include "tests/support/workspace_check.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;
using test::Workspace;

FusedActivation Act(bool on, ActivationType type) {
  FusedActivation a;
  a.has_active = on;
  a.active_type = type;
  a.relu_clipped_coef = 3.f;
  a.leaky_relu_alpha = 0.1f;
  a.hard_swish_threshold = 6.f;
  a.hard_swish_scale = 6.f;
  a.hard_swish_offset = 3.f;
  return a;
}

struct NamedAct {
  const char* name;
  FusedActivation act;
};

// What every routine fuses (the type of "none" is hard_swish with
// has_active off: it must be ignored), and hard_swish where it is fused.
const std::vector<NamedAct> kCommonActs = {
    {"none", Act(false, ActivationType::kHardSwish)},
    {"relu", Act(true, ActivationType::kRelu)},
    {"relu6 (clip 3)", Act(true, ActivationType::kRelu6)},
    {"leaky_relu", Act(true, ActivationType::kLeakyRelu)},
};
const NamedAct kHardSwish{"hard_swish", Act(true, ActivationType::kHardSwish)};

struct DwCase {
  int k, stride;
  std::array<int, 4> pads;  // top, bottom, left, right
  int num, ch, ih, iw;
  bool bias;
  NamedAct act;
  int oh() const { return (ih + pads[0] + pads[1] - k) / stride + 1; }
  int ow() const { return (iw + pads[2] + pads[3] - k) / stride + 1; }
  // The convolution this depthwise case is: ch groups of one channel.
  test::ConvShape Shape() const {
    return {num,     ch,      ih,      iw,      ch,     ch,     k, k,
            pads[0], pads[1], pads[2], pads[3], stride, stride, 1, 1};
  }
  std::string Name() const {
    std::string p;
    for (int v : pads) p += std::to_string(v);
    return std::to_string(k) + "x" + std::to_string(k) + " s" + std::to_string(stride) + " pads " +
           p + ", " + std::to_string(num) + "x" + std::to_string(ch) + "x" + std::to_string(ih) +
           "x" + std::to_string(iw) + " -> " + std::to_string(oh()) + "x" + std::to_string(ow()) +
           (bias ? ", bias, " : ", ") + act.name;
  }
};

// Whether the entry must read the filter as stored (else blocks of 4).
bool ExpectRaw(const DwCase& c) {
  if (c.k == 3) {
    return c.pads[0] == c.pads[2] && c.pads[0] <= 1 && c.pads[1] <= 1 && c.pads[3] <= 1;
  }
  return c.stride == 2 && c.pads[0] == 2 && c.pads[2] == 2 && c.iw > 16 &&
         static_cast<int>(c.act.act.active_type) <= 3;
}

const std::vector<std::array<int, 4>> kPads = {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 0, 1, 0},
                                               {0, 1, 0, 1}, {1, 1, 0, 0}, {2, 2, 2, 2},
                                               {0, 3, 1, 3}};
// Widths at the routines' width classes and column plans, and past 64.
#if defined(__aarch64__)
// Under qemu: the width thresholds and one width of each column plan.
const std::vector<int> kWidths = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 31, 64, 65, 66};
#else
const std::vector<int> kWidths = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 15,
                                  16, 17, 18, 19, 31, 32, 64, 65, 66, 67};
#endif
const std::vector<int> kChannels = {1, 4, 5, 6, 8, 9, 12};

// Every kernel, stride, padding and width; channels, bias, activation,
// output height (odd and even) and batch rotate through their values.
std::vector<DwCase> Table() {
  std::vector<DwCase> t;
  int idx = 0;
  for (int k : {3, 5}) {
    for (int stride : {1, 2}) {
      std::vector<NamedAct> acts = kCommonActs;
      if (k == 5 && stride == 1) acts.push_back(kHardSwish);
      for (const auto& pads : kPads) {
        for (int iw : kWidths) {
          DwCase c{k,
                   stride,
                   pads,
                   idx % 5 == 4 ? 2 : 1,
                   kChannels[idx % 7],
                   1,
                   iw,
                   (idx / 3) % 2 == 0,
                   acts[(idx * 3 + idx / 5) % acts.size()]};
          if (c.ow() < 1) continue;
          for (int oh = 1 + idx % 7;; ++oh) {
            c.ih = (oh - 1) * stride + k - pads[0] - pads[1] + idx % stride;
            if (c.ih >= 1) break;
          }
          t.push_back(c);
          ++idx;
        }
      }
    }
  }
  return t;
}

using test::ConvData;

ConvData MakeData(const DwCase& c, bool ints, uint32_t seed) {
  return test::MakeConvData(c.Shape(), ints, seed);
}

// The naive depthwise convolution in double: value and sum of |terms|,
// before the activation.
void Naive(const DwCase& c, const ConvData& d, std::vector<double>* out, std::vector<double>* mag) {
  test::NaiveConvTerms(c.Shape(), d.in, d.w, c.bias ? d.bias.data() : nullptr, out, mag);
}

// Filters in blocks of 4 channels, [block][tap][lane], written out plainly.
std::vector<float> PackC4(const std::vector<float>& w, int ch, int taps) {
  const int blocks = (ch + 3) / 4;
  std::vector<float> p(static_cast<size_t>(blocks) * 4 * taps, 0.f);
  for (int c = 0; c < ch; ++c) {
    for (int t = 0; t < taps; ++t) p[((c / 4) * taps + t) * 4 + c % 4] = w[c * taps + t];
  }
  return p;
}

constexpr int64_t kWorkspaceCap = 128 << 10;

// Runs the entry of the case on guarded buffers.
std::vector<float> RunEntry(const DwCase& c, const ConvData& d, Guard guard,
                            Workspace workspace = Workspace::kCanary) {
  const auto rec = test::MakeConvRecord(c.Shape(), c.bias, c.act.act);
  const operators::ConvParam& param = rec->param;
  const bool raw = ExpectRaw(c);
  EXPECT_EQ(conv_depthwise_fp32_raw_weights(c.k, MakeConvGeometry(param), c.iw), raw);
  GuardedBuffer<float> w(raw ? d.w : PackC4(d.w, c.ch, c.k * c.k), guard);
  GuardedBuffer<float> in(d.in, guard), bias(d.bias, guard);
  const int oh = c.oh(), ow = c.ow();
  GuardedBuffer<float> out(static_cast<size_t>(c.num) * c.ch * oh * ow, guard);
  test::FillCanary(out.data(), out.size());

  const test::WorkspaceCheck ws(workspace, kWorkspaceCap);
  ARMContext ctx;
  auto entry = c.k == 3 ? conv_depthwise_3x3_fp32 : conv_depthwise_5x5_fp32;
  entry(in.data(), out.data(), c.num, c.ch, oh, ow, c.ch, c.ih, c.iw, w.data(),
        c.bias ? bias.data() : nullptr, MakeConvGeometry(param), &ctx, nullptr);

  ws.Verify();
  return out.ToVector();
}

// One case on small integers at one thread (guard after the data) and four
// (guard before): both exactly the reference.
void ExpectExact(test::ScopedDevice& dev, const DwCase& c, uint32_t seed, Workspace workspace) {
  const ConvData d = MakeData(c, true, seed);
  std::vector<double> ref, mag;
  Naive(c, d, &ref, &mag);
  const std::vector<float> want = test::Activated(ref, c.act.act);
  dev.Threads(1);
  EXPECT_TRUE(test::BitEqual(want, RunEntry(c, d, Guard::kAfter, workspace))) << "1 thread";
  dev.Threads(4);
  EXPECT_TRUE(test::BitEqual(want, RunEntry(c, d, Guard::kBefore, workspace))) << "4 threads";
}

TEST(DepthwiseConvFp32, ExactOnSmallIntegersOverTheTable) {
  test::ScopedDevice dev;
  uint32_t seed = 1;
  for (const DwCase& c : Table()) {
    SCOPED_TRACE(c.Name());
    ExpectExact(dev, c, seed += 3, Workspace::kCanary);
    if (::testing::Test::HasFailure()) return;
  }
}

// A cache budget of 256 bytes: the 5x5 stride-1 row blocks are at their
// minimum, every workspace need is far above llc_size, and the workspace
// checks are tight: the canary run finds writes past what the routine
// reserved, the fresh run gives the address sanitizer a buffer of exactly
// that size.
TEST(DepthwiseConvFp32SmallCache, ExactOnSmallIntegersOverTheTable) {
  test::ScopedDevice dev;
  dev.Caches(32768, 256, 0);
  ASSERT_EQ(dev.info().llc_size(), 256);
  uint32_t seed = 1;
  for (const DwCase& c : Table()) {
    SCOPED_TRACE(c.Name());
    ExpectExact(dev, c, seed += 3, Workspace::kCanary);
    ExpectExact(dev, c, seed, Workspace::kFresh);
    if (::testing::Test::HasFailure()) return;
  }
}

// 3x3 stride 2 on rows of 8 columns at padding 1, which load each input
// row once and carry the last row of an output row to the next: every
// height from 1 (the zero rows above and below alone) to 9, with and
// without the bottom padding, several channels per thread.
TEST(DepthwiseConvFp32, EightColumnStrideTwoPlanesOverEveryHeight) {
  test::ScopedDevice dev;
  uint32_t seed = 900;
  for (const std::array<int, 4>& pads : {std::array<int, 4>{1, 1, 1, 1}, {1, 0, 1, 0}}) {
    for (int ih = 1; ih <= 9; ++ih) {
      const DwCase c{3, 2, pads, 1 + ih % 2, 6, ih, 8, ih % 3 != 0, kCommonActs[ih % 4]};
      if (c.oh() < 1) continue;
      SCOPED_TRACE(c.Name());
      ExpectExact(dev, c, seed += 3, Workspace::kCanary);
    }
  }
}

TEST(DepthwiseConvFp32, RandomRealsWithinToleranceAndEqualAtOneThreeAndFourThreads) {
  test::ScopedDevice dev;
  const std::vector<DwCase> table = Table();
  uint32_t seed = 500;
  for (size_t i = 0; i < table.size(); i += 5) {
    const DwCase& c = table[i];
    SCOPED_TRACE(c.Name());
    const ConvData d = MakeData(c, false, seed += 3);
    std::vector<double> ref, mag;
    Naive(c, d, &ref, &mag);
    dev.Threads(1);
    const std::vector<float> one = RunEntry(c, d, Guard::kAfter);
    dev.Threads(3);
    EXPECT_TRUE(test::BitEqual(one, RunEntry(c, d, Guard::kBefore))) << "3 threads";
    dev.Threads(4);
    EXPECT_TRUE(test::BitEqual(one, RunEntry(c, d, Guard::kBefore))) << "4 threads";
    for (size_t j = 0; j < ref.size(); ++j) {
      const float want = test::RefActivation(static_cast<float>(ref[j]), c.act.act);
      // Rounding of at most 26 terms, relative to their magnitudes; the
      // activations scale a difference by at most 1.5.
      ASSERT_LE(std::fabs(one[j] - want), 1.5 * 1e-6 * (mag[j] + 1e-6)) << "at " << j;
    }
  }
}

// The table reaches every routine of the list.
TEST(DepthwiseConvFp32, TheTableReachesEveryRoutine) {
  std::vector<int> hits(kDepthwiseFp32RoutineCount, 0);
  for (const DwCase& c : Table()) {
    SCOPED_TRACE(c.Name());
    const auto rec = test::MakeConvRecord(c.Shape(), c.bias, c.act.act);
    DepthwiseFp32Routine routine;
    ASSERT_TRUE(choose_depthwise_fp32_routine(c.k, MakeConvGeometry(rec->param), c.iw, &routine));
    ++hits[static_cast<int>(routine)];
  }
  for (DepthwiseFp32Routine r : kDepthwiseFp32Routines) {
    EXPECT_GT(hits[static_cast<int>(r)], 0) << depthwise_fp32_routine_name(r);
  }
  EXPECT_STREQ(depthwise_fp32_routine_name(DepthwiseFp32Routine::k5x5s2Pad2Wide),
               "conv_depthwise_5x5s2p2_fp32");
}

// The 5x5 stride-1 outputs on signed zeros, infinities and NaNs, as the
// block writers give them: the sum (bias, then the taps in row-major order,
// each a fused multiply-add), + 0, then the activation with FMAX / FMIN
// semantics (a NaN operand gives NaN; max(-0, +0) is +0, min(+0, -0) is -0).
// NaNs compare as NaNs, everything else bit for bit.
float ArmMaxPlain(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}
float ArmMinPlain(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}
float WriterActivation(float x, const FusedActivation& a) {
  x = x + 0.f;
  if (!a.has_active) return x;
  switch (a.active_type) {
    case ActivationType::kRelu:
      return ArmMaxPlain(x, 0.f);
    case ActivationType::kRelu6:
      return ArmMinPlain(ArmMaxPlain(x, 0.f), a.relu_clipped_coef);
    case ActivationType::kLeakyRelu:
      return x >= 0.f ? x : x * a.leaky_relu_alpha;
    default: {
      const float inv = 1.f / a.hard_swish_scale;
      return ArmMinPlain(ArmMaxPlain(x + a.hard_swish_offset, 0.f), a.hard_swish_threshold) *
             (x * inv);
    }
  }
}

TEST(DepthwiseConvFp32, FiveByFiveStrideOneOnSignedZerosInfinitiesAndNaNs) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  NamedAct clip_neg_zero{"relu6 (clip -0)", Act(true, ActivationType::kRelu6)};
  clip_neg_zero.act.relu_clipped_coef = -0.f;
  NamedAct clip_nan{"relu6 (clip NaN)", Act(true, ActivationType::kRelu6)};
  clip_nan.act.relu_clipped_coef = nan;
  std::vector<NamedAct> acts = kCommonActs;
  acts.insert(acts.end(), {kHardSwish, clip_neg_zero, clip_nan});
  // Channel c % 3: 0 all -0 (with -0 bias and positive weights: interior sums
  // of -0), 1 small integers with zeros, infinities and NaNs, 2 small integers.
  const float specials[] = {-0.f, 0.f, inf, -inf, nan, -2.f, 1.f, 3.f};
  test::ScopedDevice dev;
  uint32_t seed = 11;
  for (const DwCase& shape : {DwCase{5, 1, {2, 2, 2, 2}, 2, 9, 9, 13, true, {}},
                              DwCase{5, 1, {1, 3, 0, 2}, 1, 6, 11, 7, false, {}}}) {
    for (const NamedAct& act : acts) {
      DwCase c = shape;
      c.act = act;
      SCOPED_TRACE(c.Name());
      std::mt19937 gen(seed++);
      ConvData d = MakeData(c, true, seed);
      const int64_t plane = static_cast<int64_t>(c.ih) * c.iw;
      for (int64_t i = 0; i < static_cast<int64_t>(d.in.size()); ++i) {
        const int kind = (i / plane) % c.ch % 3;
        if (kind == 0) d.in[i] = -0.f;
        if (kind == 1) d.in[i] = specials[gen() % 8];
      }
      for (int ch = 0; ch < c.ch; ++ch) {
        if (ch % 3 != 0) continue;
        d.bias[ch] = -0.f;
        for (int t = 0; t < 25; ++t) d.w[ch * 25 + t] = static_cast<float>(gen() % 3);
      }
      const int oh = c.oh(), ow = c.ow();
      std::vector<float> want(d.in.size() / plane * oh * ow);
      for (int n = 0; n < c.num * c.ch; ++n) {
        const int ch = n % c.ch;
        for (int y = 0; y < oh; ++y) {
          for (int x = 0; x < ow; ++x) {
            float acc = c.bias ? d.bias[ch] : 0.f;
            for (int r = 0; r < 5; ++r) {
              for (int s = 0; s < 5; ++s) {
                const int iy = y + r - c.pads[0], ix = x + s - c.pads[2];
                const bool in = iy >= 0 && iy < c.ih && ix >= 0 && ix < c.iw;
                acc = std::fma(in ? d.in[n * plane + iy * c.iw + ix] : 0.f,
                               d.w[ch * 25 + r * 5 + s], acc);
              }
            }
            want[(static_cast<int64_t>(n) * oh + y) * ow + x] = WriterActivation(acc, c.act.act);
          }
        }
      }
      for (int threads : {1, 3, 4}) {
        dev.Threads(threads);
        const std::vector<float> got =
            RunEntry(c, d, threads == 1 ? Guard::kAfter : Guard::kBefore);
        for (size_t j = 0; j < want.size(); ++j) {
          if (std::isnan(want[j]) && std::isnan(got[j])) continue;
          uint32_t a, b;
          std::memcpy(&a, &want[j], 4);
          std::memcpy(&b, &got[j], 4);
          ASSERT_EQ(a, b) << "at " << j << ", " << threads << " threads: " << want[j] << " vs "
                          << got[j];
        }
      }
    }
  }
}

DwCase DeathCase(int k, int stride, std::array<int, 4> pads, int iw, NamedAct act) {
  return DwCase{k, stride, pads, 1, 4, 7, iw, true, act};
}

TEST(DepthwiseConvFp32DeathTest, UnsupportedStrides) {
  test::ScopedDevice dev;
  const DwCase c3 = DeathCase(3, 3, {1, 1, 1, 1}, 9, kCommonActs[0]);
  const DwCase c5 = DeathCase(5, 3, {2, 2, 2, 2}, 9, kCommonActs[0]);
  EXPECT_DEATH(RunEntry(c3, MakeData(c3, true, 1), Guard::kAfter),
               "fp32 depthwise conv3x3 stride: 3 unsupported");
  EXPECT_DEATH(RunEntry(c5, MakeData(c5, true, 1), Guard::kAfter),
               "unsupport this type 5x5 dw conv");
}

TEST(DepthwiseConvFp32DeathTest, UnsupportedActivationsOfEachRoutine) {
  test::ScopedDevice dev;
  const NamedAct sigmoid{"sigmoid", Act(true, ActivationType::kSigmoid)};
  const NamedAct identity_on{"identity, has_active", Act(true, ActivationType::kIdentity)};
  struct Row {
    DwCase c;
    const char* text;
  };
  const std::vector<Row> rows = {
      {DeathCase(3, 1, {1, 1, 1, 1}, 9, kHardSwish), "this act_type: 10 fuse not support"},
      {DeathCase(3, 1, {2, 2, 2, 2}, 9, kHardSwish), "this act_type: 10 fuse not support"},
      {DeathCase(3, 2, {1, 1, 1, 1}, 9, kHardSwish), "this act_type: 10 fuse not support"},
      {DeathCase(3, 2, {0, 1, 1, 1}, 9, kHardSwish), "this act_type: 10 fuse not support"},
      {DeathCase(3, 1, {0, 0, 0, 0}, 4, sigmoid), "this act_type: 5 fuse not support"},
      {DeathCase(5, 1, {2, 2, 2, 2}, 9, sigmoid), "this act_type: 5 fuse not support"},
      {DeathCase(5, 2, {2, 2, 2, 2}, 17, identity_on), "this act_type: 0 fuse not support"},
      {DeathCase(5, 2, {2, 2, 2, 2}, 16, kHardSwish), "this act_type: 10 fuse not support"},
      {DeathCase(5, 2, {2, 2, 2, 2}, 17, kHardSwish), "this act_type: 10 fuse not support"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.c.Name());
    EXPECT_DEATH(RunEntry(r.c, MakeData(r.c, true, 1), Guard::kAfter), r.text);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

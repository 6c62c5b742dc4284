// The int8 depthwise entries against a naive depthwise convolution (int32
// sums, the multiplier, the activation, the int8 output rule), exactly, for
// float and int8 output, over a table of kernels, strides, paddings, widths
// (the width thresholds of the fast forms and their final-block cases),
// heights, channel counts, bias and activation codes; on page-guarded
// input, weights, scales, bias and canary-filled output, with the
// workspace checked for writes past what the routine reserved.
#include "backends/arm/math/depthwise/dw_int8.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/device_info.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/workspace_check.h"
#include "tests/support/int8_reference.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;
using test::Workspace;

// Activation codes 0 to 4 in the fields the entries read. Code 0 is
// hard_swish with has_active off: it must be ignored.
FusedActivation ActOfCode(int code, float clip, float slope) {
  FusedActivation a;
  static const ActivationType kTypes[] = {ActivationType::kHardSwish, ActivationType::kRelu,
                                          ActivationType::kRelu6, ActivationType::kLeakyRelu,
                                          ActivationType::kHardSwish};
  a.has_active = code != 0;
  a.active_type = kTypes[code];
  a.relu_clipped_coef = clip;
  a.leaky_relu_alpha = slope;
  a.hard_swish_threshold = 30.f;
  a.hard_swish_scale = 24.f;
  a.hard_swish_offset = 12.f;
  return a;
}

struct DwCase {
  int k, stride;
  std::array<int, 4> pads;  // top, bottom, left, right
  int num, ch, ih, iw;
  bool bias;
  int code;  // flag_act
  float clip{20.f}, slope{0.25f};
  FusedActivation Act() const { return ActOfCode(code, clip, slope); }
  int oh() const { return (ih + pads[0] + pads[1] - k) / stride + 1; }
  int ow() const { return (iw + pads[2] + pads[3] - k) / stride + 1; }
  ConvGeometry Geometry() const {
    ConvGeometry g;
    g.groups = ch;
    g.kernel_h = g.kernel_w = k;
    g.stride_h = g.stride_w = stride;
    g.pad_top = pads[0];
    g.pad_bottom = pads[1];
    g.pad_left = pads[2];
    g.pad_right = pads[3];
    g.flag_bias = bias;
    g.act = Act();
    return g;
  }
  std::string Name() const {
    std::string p;
    for (int v : pads) p += std::to_string(v);
    return std::to_string(k) + "x" + std::to_string(k) + " s" + std::to_string(stride) + " pads " +
           p + ", " + std::to_string(num) + "x" + std::to_string(ch) + "x" + std::to_string(ih) +
           "x" + std::to_string(iw) + " -> " + std::to_string(oh()) + "x" + std::to_string(ow()) +
           (bias ? ", bias" : "") + ", act " + std::to_string(code);
  }
};

// The routine the entry must take reads the filter as stored: the fast
// 3x3 forms.
bool ExpectRaw(const DwCase& c) {
  if (c.k != 3) return false;
  const auto& p = c.pads;
  if (c.stride == 1) {
    return c.iw >= 10 && c.code <= 2 && p[0] == p[1] && p[0] == p[2] && p[0] == p[3] && p[0] <= 1;
  }
  return p[0] == 1 && p[2] == 1 && c.iw >= 19;
}

const std::vector<std::array<int, 4>> kPads = {
    {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {1, 1, 0, 0}, {0, 3, 1, 3}};
#if defined(__aarch64__)
const std::vector<int> kWidths = {4, 8, 9, 10, 11, 17, 18, 19, 20, 31, 32};
#else
const std::vector<int> kWidths = {4, 8, 9, 10, 11, 17, 18, 19, 20, 31, 32, 67};
#endif
const std::vector<int> kChannels = {1, 5, 8, 9, 12};

// Every kernel, stride, padding and width; channels, bias, activation
// code, output height (odd and even) and batch rotate through their values.
std::vector<DwCase> Table() {
  std::vector<DwCase> t;
  int idx = 0;
  for (int k : {3, 5}) {
    for (int stride : {1, 2}) {
      for (const auto& pads : kPads) {
        for (int iw : kWidths) {
          DwCase c{k, stride, pads, idx % 4 == 3 ? 2 : 1, kChannels[idx % 5], 1, iw,
                   (idx / 2) % 2 == 0, (idx + idx / 11) % 5};
          if (c.ow() < 1) continue;
          // The fast stride-2 leaves refuse hard_swish (a death test).
          if (ExpectRaw(c) && stride == 2 && c.code == 4) c.code = 3;
          for (int oh = 1 + idx % 6;; ++oh) {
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

struct Data {
  std::vector<int8_t> in, w;
  std::vector<float> scale, bias;
};

Data MakeData(const DwCase& c, uint32_t seed) {
  Data d;
  d.in = test::RandomInt8(static_cast<size_t>(c.num) * c.ch * c.ih * c.iw, seed);
  d.w = test::RandomInt8(static_cast<size_t>(c.ch) * c.k * c.k, seed + 1);
  // Multipliers that take the sums across the int8 range and past it.
  d.scale = test::RandomFloats(c.ch, seed + 2, 1e-4f, 2e-3f);
  d.bias = test::RandomFloats(c.ch, seed + 3, -30.f, 30.f);
  return d;
}

// The naive depthwise convolution: exact int32 sums, then
// act(fma(float(acc), scale, bias)), then for int8 the output rule.
template <typename T>
std::vector<T> Naive(const DwCase& c, const Data& d) {
  const int oh = c.oh(), ow = c.ow();
  std::vector<T> out;
  const FusedActivation act = c.Act();
  for (int n = 0; n < c.num; ++n) {
    for (int ch = 0; ch < c.ch; ++ch) {
      for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
          int32_t acc = 0;
          for (int kh = 0; kh < c.k; ++kh) {
            for (int kw = 0; kw < c.k; ++kw) {
              const int iy = y * c.stride - c.pads[0] + kh;
              const int ix = x * c.stride - c.pads[2] + kw;
              if (iy < 0 || iy >= c.ih || ix < 0 || ix >= c.iw) continue;
              acc += d.in[((static_cast<size_t>(n) * c.ch + ch) * c.ih + iy) * c.iw + ix] *
                     d.w[(ch * c.k + kh) * c.k + kw];
            }
          }
          const float v = test::RefActivation(
              std::fma(static_cast<float>(acc), d.scale[ch], c.bias ? d.bias[ch] : 0.f), act);
          if constexpr (std::is_same<T, int8_t>::value) {
            out.push_back(test::RefInt8(v));
          } else {
            out.push_back(v);
          }
        }
      }
    }
  }
  return out;
}

// Filters in blocks of 8 channels, [block][tap][lane], written out plainly.
std::vector<int8_t> PackC8(const std::vector<int8_t>& w, int ch, int taps) {
  std::vector<int8_t> p(static_cast<size_t>((ch + 7) / 8) * 8 * taps, 0);
  for (int c = 0; c < ch; ++c) {
    for (int t = 0; t < taps; ++t) p[((c / 8) * taps + t) * 8 + c % 8] = w[c * taps + t];
  }
  return p;
}

constexpr int64_t kWorkspaceCap = 256 << 10;

template <typename T>
std::vector<T> RunEntry(const DwCase& c, const Data& d, Guard guard,
                        Workspace workspace = Workspace::kCanary) {
  const ConvGeometry geom = c.Geometry();
  const bool raw = ExpectRaw(c);
  EXPECT_EQ(conv_depthwise_int8_raw_weights(c.k, geom, c.iw), raw);
  GuardedBuffer<int8_t> w(raw ? d.w : PackC8(d.w, c.ch, c.k * c.k), guard);
  GuardedBuffer<int8_t> in(d.in, guard);
  GuardedBuffer<float> scale(d.scale, guard), bias(d.bias, guard);
  const int oh = c.oh(), ow = c.ow();
  GuardedBuffer<T> out(static_cast<size_t>(c.num) * c.ch * oh * ow, guard);
  test::FillCanary(out.data(), out.size());

  const test::WorkspaceCheck ws(workspace, kWorkspaceCap);
  ARMContext ctx;
  const float* b = c.bias ? bias.data() : nullptr;
  if constexpr (std::is_same<T, int8_t>::value) {
    auto entry = c.k == 3 ? conv_depthwise_3x3_int8_int8 : conv_depthwise_5x5_int8_int8;
    entry(in.data(), out.data(), c.num, c.ch, oh, ow, c.ch, c.ih, c.iw, w.data(), b, geom, &ctx,
          scale.data());
  } else {
    auto entry = c.k == 3 ? conv_depthwise_3x3_int8_fp32 : conv_depthwise_5x5_int8_fp32;
    entry(in.data(), out.data(), c.num, c.ch, oh, ow, c.ch, c.ih, c.iw, w.data(), b, geom, &ctx,
          scale.data());
  }

  ws.Verify();
  return out.ToVector();
}

// Both output forms at 1 thread (guard after the data), 3 (before) and 4
// (after): every run exactly the reference.
template <typename T>
void ExpectExactAs(test::ScopedDevice& dev, const DwCase& c, const Data& d, Workspace workspace) {
  const std::vector<T> want = Naive<T>(c, d);
  const Guard guards[] = {Guard::kAfter, Guard::kBefore, Guard::kAfter};
  const int threads[] = {1, 3, 4};
  for (int i = 0; i < 3; ++i) {
    dev.Threads(threads[i]);
    EXPECT_TRUE(test::BitEqual(want, RunEntry<T>(c, d, guards[i], workspace)))
        << (std::is_same<T, float>::value ? "float" : "int8") << " output, " << threads[i]
        << " threads";
  }
}

void ExpectExact(test::ScopedDevice& dev, const DwCase& c, uint32_t seed, Workspace workspace) {
  const Data d = MakeData(c, seed);
  ExpectExactAs<float>(dev, c, d, workspace);
  ExpectExactAs<int8_t>(dev, c, d, workspace);
}

TEST(DepthwiseConvInt8, ExactOverTheTable) {
  test::ScopedDevice dev;
  uint32_t seed = 1;
  for (const DwCase& c : Table()) {
    SCOPED_TRACE(c.Name());
    ExpectExact(dev, c, seed += 5, Workspace::kCanary);
    if (::testing::Test::HasFailure()) return;
  }
}

// A cache budget of 256 bytes: every row block is one row, every
// workspace need is far above llc_size, and the workspace checks are
// tight: the canary run finds writes past what the routine reserved, the
// fresh run gives the address sanitizer a buffer of exactly that size.
TEST(DepthwiseConvInt8SmallCache, ExactOverTheTable) {
  test::ScopedDevice dev;
  dev.Caches(32768, 256, 0);
  ASSERT_EQ(dev.info().llc_size(), 256);
  uint32_t seed = 1;
  for (const DwCase& c : Table()) {
    SCOPED_TRACE(c.Name());
    ExpectExact(dev, c, seed += 5, Workspace::kCanary);
    ExpectExact(dev, c, seed, Workspace::kFresh);
    if (::testing::Test::HasFailure()) return;
  }
}

// The table reaches every routine of the list, each activation code on
// each, and the predicate's layout follows the width thresholds.
TEST(DepthwiseConvInt8, TheTableReachesEveryRoutineAndCode) {
  std::vector<std::array<int, 5>> hits(kDepthwiseInt8RoutineCount, std::array<int, 5>{});
  for (const DwCase& c : Table()) {
    DepthwiseInt8Routine routine;
    ASSERT_TRUE(choose_depthwise_int8_routine(c.k, c.Geometry(), c.iw, &routine)) << c.Name();
    ++hits[static_cast<int>(routine)][c.code];
  }
  for (DepthwiseInt8Routine r : kDepthwiseInt8Routines) {
    for (int code = 0; code < 5; ++code) {
      const bool fused = r == DepthwiseInt8Routine::k3x3s1Fast ? code <= 2
                         : r == DepthwiseInt8Routine::k3x3s2Pad1Wide ? code <= 3
                                                                      : true;
      if (fused) {
        EXPECT_GT(hits[static_cast<int>(r)][code], 0)
            << depthwise_int8_routine_name(r) << " code " << code;
      }
    }
  }
  EXPECT_STREQ(depthwise_int8_routine_name(DepthwiseInt8Routine::k3x3s1Fast),
               "conv_depthwise_3x3s1_int8_fast");
  // Width 9 against 10 at stride 1, 18 against 19 at stride 2.
  DwCase c{3, 1, {1, 1, 1, 1}, 1, 8, 9, 9, false, 2};
  EXPECT_FALSE(conv_depthwise_int8_raw_weights(3, c.Geometry(), 9));
  EXPECT_TRUE(conv_depthwise_int8_raw_weights(3, c.Geometry(), 10));
  c.stride = 2;
  EXPECT_FALSE(conv_depthwise_int8_raw_weights(3, c.Geometry(), 18));
  EXPECT_TRUE(conv_depthwise_int8_raw_weights(3, c.Geometry(), 19));
  // An activation without a code is none: the fast form, raw weights.
  c.stride = 1;
  ConvGeometry sigmoid = c.Geometry();
  sigmoid.act.active_type = ActivationType::kSigmoid;
  EXPECT_TRUE(conv_depthwise_int8_raw_weights(3, sigmoid, 10));
}

// One channel of a constant v, the centre tap 1 and the others 0: every
// output is the rule applied to v * scale + bias, on each routine.
TEST(DepthwiseConvInt8, OutputRuleValues) {
  test::ScopedDevice dev;
  struct Value {
    int8_t v;
    float scale, bias;
    int code;
    int8_t want;
  };
  const std::vector<Value> values = {
      {-127, 1.f, -3.2f, 0, -127},  // -130.2
      {126, 1.f, 0.5f, 0, 127},     // 126.5
      {-3, 1.f, -0.5f, 0, -4},      // -3.5
      {100, 1.f, 0.f, 2, 6},        // relu6 at 6
      {-100, 4.f, 0.f, 3, -40},     // leaky_relu -400 * 0.1
      {-100, 20.f, 0.f, 3, -127},   // leaky_relu -2000 * 0.1
  };
  // {kernel, stride, padding, width}: both 3x3 fast forms and the general
  // forms.
  const std::vector<std::array<int, 4>> shapes = {{3, 1, 1, 10}, {3, 1, 1, 9}, {3, 2, 1, 19},
                                                  {3, 2, 1, 9},  {5, 1, 2, 9}, {5, 2, 2, 9}};
  for (const auto& s : shapes) {
    for (const Value& val : values) {
      const int p = s[2];
      DwCase c{s[0], s[1], {p, p, p, p}, 1, 1, 7, s[3], true, val.code};
      SCOPED_TRACE(c.Name() + ", v " + std::to_string(val.v));
      Data d;
      d.in.assign(static_cast<size_t>(c.ih) * c.iw, val.v);
      d.w.assign(c.k * c.k, 0);
      d.w[c.k * c.k / 2] = 1;
      d.scale = {val.scale};
      d.bias = {val.bias};
      c.clip = 6.f;
      c.slope = 0.1f;
      const std::vector<int8_t> got = RunEntry<int8_t>(c, d, Guard::kAfter);
      for (int8_t o : got) ASSERT_EQ(+o, +val.want);
    }
  }
}

TEST(DepthwiseConvInt8DeathTest, RefusedStridesAndTheStride2FastHardSwish) {
  test::ScopedDevice dev;
  struct Row {
    DwCase c;
    const char* text;
  };
  const std::vector<Row> rows = {
      {{3, 3, {1, 1, 1, 1}, 1, 4, 9, 9, true, 0}, "unsupport this type 3x3 dw conv int8"},
      {{5, 3, {2, 2, 2, 2}, 1, 4, 9, 9, true, 0}, "unsupport this type 5x5 dw conv int8"},
      {{3, 2, {1, 1, 1, 1}, 1, 4, 9, 19, true, 4}, "this act_type: 4 fuse not support"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.c.Name());
    const Data d = MakeData(r.c, 1);
    EXPECT_DEATH(RunEntry<int8_t>(r.c, d, Guard::kAfter), r.text);
    EXPECT_DEATH(RunEntry<float>(r.c, d, Guard::kAfter), r.text);
  }
  // Below width 19 the general form computes hard_swish.
  const DwCase narrow{3, 2, {1, 1, 1, 1}, 1, 4, 9, 18, true, 4};
  const Data d = MakeData(narrow, 2);
  EXPECT_TRUE(test::BitEqual(Naive<int8_t>(narrow, d), RunEntry<int8_t>(narrow, d, Guard::kAfter)));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

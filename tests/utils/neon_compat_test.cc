// The intrinsics the compatibility layer defines, against their ARM
// definitions. The same expectations hold for the native instructions on
// aarch64, so both builds run this table.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "backends/arm/math/neon.h"

namespace {

// NaN never compares equal to itself, so the tests check lanes with this input through std::isnan
// or by their bits.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The length must stay a multiple of four, because the loops load four floats at a time from
// &kInputs[i]. The near-ties catch rounding done by adding a half: -0.49999997 - 0.5 rounds to -1
// in float, although the nearest integer is 0. 2147483520 is 2^31 - 128, the largest float below
// 2^31, so it must convert exactly while 3e9 saturates.
const std::vector<float> kInputs = {-2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f, 2.4999998f,
                                    -0.49999997f, 3e9f, -3e9f, kNaN, kInf, -kInf,
                                    2147483520.0f, -2147483648.0f, -0.0f};

// Runs one conversion over the whole table and returns the lanes in input order, so result i
// belongs to kInputs[i] and compares directly with the expected vectors.
template <typename F>
std::vector<int32_t> ApplyInt(F f) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < kInputs.size(); i += 4) {
    int32_t r[4];
    vst1q_s32(r, f(vld1q_f32(&kInputs[i])));
    out.insert(out.end(), r, r + 4);
  }
  return out;
}

TEST(NeonCompat, FloatToIntConversions) {
  const int32_t MX = INT_MAX, MN = INT_MIN, B = 2147483520;
  // -2.5 -1.5 -0.5 0.5 1.5 2.5 2.4999998 -0.49999997 3e9 -3e9 NaN inf -inf B -2^31 -0
  const std::vector<int32_t> away = {-3, -2, -1, 1, 2, 3, 2, 0, MX, MN, 0, MX, MN, B, MN, 0};
  // Ties go to the even neighbour: -2.5 gives -2, -1.5 gives -2, 0.5 gives 0 and 2.5 gives 2.
  // Those inputs tell this mode from rounding away from zero.
  const std::vector<int32_t> even = {-2, -2, 0, 0, 2, 2, 2, 0, MX, MN, 0, MX, MN, B, MN, 0};
  // -0.49999997 gives -1 here but 0 in the other four modes.
  const std::vector<int32_t> floor = {-3, -2, -1, 0, 1, 2, 2, -1, MX, MN, 0, MX, MN, B, MN, 0};
  const std::vector<int32_t> ceil = {-2, -1, 0, 1, 2, 3, 3, 0, MX, MN, 0, MX, MN, B, MN, 0};
  const std::vector<int32_t> trunc = {-2, -1, 0, 0, 1, 2, 2, 0, MX, MN, 0, MX, MN, B, MN, 0};
  EXPECT_EQ(ApplyInt([](float32x4_t v) { return vcvtaq_s32_f32(v); }), away);
  EXPECT_EQ(ApplyInt([](float32x4_t v) { return vcvtnq_s32_f32(v); }), even);
  EXPECT_EQ(ApplyInt([](float32x4_t v) { return vcvtmq_s32_f32(v); }), floor);
  EXPECT_EQ(ApplyInt([](float32x4_t v) { return vcvtpq_s32_f32(v); }), ceil);
  // Not a compatibility definition, but kernels rely on its saturation too.
  EXPECT_EQ(ApplyInt([](float32x4_t v) { return vcvtq_s32_f32(v); }), trunc);
}

TEST(NeonCompat, RoundToIntegralAway) {
  // One slot per entry of kInputs; a longer table needs a larger array here and more entries in
  // the expected list.
  float out[16];
  for (size_t i = 0; i < kInputs.size(); i += 4) vst1q_f32(out + i, vrndaq_f32(vld1q_f32(&kInputs[i])));
  const std::vector<float> expected = {-3, -2, -1, 1, 2, 3, 2, -0.0f, 3e9f, -3e9f, kNaN, kInf,
                                       -kInf, 2147483520.0f, -2147483648.0f, -0.0f};
  for (size_t i = 0; i < expected.size(); ++i) {
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(out[i]));
    } else {
      EXPECT_EQ(out[i], expected[i]) << i;
      // EXPECT_EQ takes -0 and +0 as equal, so the sign needs its own check: -0.49999997 must
      // round to -0, not +0.
      EXPECT_EQ(std::signbit(out[i]), std::signbit(expected[i])) << i;
    }
  }
}

TEST(NeonCompat, DivideAndSquareRoot) {
  // The lanes are 1/0, 0/0, an exact quotient and an inexact one. The last must equal the scalar
  // division to the final bit, which an unrefined reciprocal estimate would not reach.
  const float a[4] = {1.f, 0.f, 6.f, -1.f};
  const float b[4] = {0.f, 0.f, 3.f, 3.f};
  float q[4], r[4];
  vst1q_f32(q, vdivq_f32(vld1q_f32(a), vld1q_f32(b)));
  EXPECT_EQ(q[0], kInf);
  EXPECT_TRUE(std::isnan(q[1]));
  EXPECT_EQ(q[2], 2.f);
  EXPECT_EQ(q[3], -1.f / 3.f);
  const float s[4] = {4.f, -1.f, 0.f, 2.f};
  vst1q_f32(r, vsqrtq_f32(vld1q_f32(s)));
  EXPECT_EQ(r[0], 2.f);
  EXPECT_TRUE(std::isnan(r[1]));
  EXPECT_EQ(r[2], 0.f);
  // The float nearest to the square root of 2, compared exactly, so an error of one unit in the
  // last place fails.
  EXPECT_EQ(r[3], 1.41421353816986083984375f);
}

TEST(NeonCompat, FusedAndUnfusedMultiplyAccumulate) {
  // Floats in [1, 2) are 2^-23 apart, so the 2^-24 term of the product is exactly half a step. The
  // tie goes to even and drops it, which makes one rounding and two roundings give different
  // results.
  const float e11 = std::ldexp(1.f, -11), e12 = std::ldexp(1.f, -12), e24 = std::ldexp(1.f, -24);
  // b * c = 1 + 2^-11 + 2^-24 exactly; rounded alone it is 1 + 2^-11.
  float32x4_t b = vdupq_n_f32(1.f + e12);
  float out[4];
  // Computes a - b * c. The fused form keeps the small term: (1 + 2^-11) - (1 + 2^-11 + 2^-24) =
  // -2^-24.
  vst1q_f32(out, vfmsq_f32(vdupq_n_f32(1.f + e11), b, b));
  EXPECT_EQ(out[0], -e24);  // one rounding
  float lanes[2] = {0.f, 1.f + e12};
  // Here the product is rounded to 1 + 2^-11 before the addition, so it cancels the accumulator
  // completely. A fused version would leave 2^-24.
  vst1q_f32(out, vmlaq_lane_f32(vdupq_n_f32(-(1.f + e11)), b, vld1_f32(lanes), 1));
  EXPECT_EQ(out[0], 0.f);  // two roundings
  float qlanes[4] = {0.f, 0.f, 0.f, 1.f + e12};
  vst1q_f32(out, vmlaq_laneq_f32(vdupq_n_f32(-(1.f + e11)), b, vld1q_f32(qlanes), 3));
  EXPECT_EQ(out[0], 0.f);
  // Lane 0 holds zero, so 1 + 2 * 0 stays 1; reading lane 1 by mistake would give a little over 3.
  vst1q_f32(out, vmlaq_lane_f32(vdupq_n_f32(1.f), vdupq_n_f32(2.f), vld1_f32(lanes), 0));
  EXPECT_EQ(out[0], 1.f);
}

TEST(NeonCompat, FusedMultiplyAddByLaneRoundsOnce) {
  const float e11 = std::ldexp(1.f, -11), e12 = std::ldexp(1.f, -12), e24 = std::ldexp(1.f, -24);
  // -(1 + 2^-11) + (1 + 2^-12)^2 is 2^-24 exactly; two roundings give 0.
  const float32x4_t acc = vdupq_n_f32(-(1.f + e11));
  const float32x4_t b = vdupq_n_f32(1.f + e12);
  const float qlanes[4] = {0.f, 0.f, 1.f + e12, 0.f};
  const float32x4_t vq = vld1q_f32(qlanes);
  // The upper half of vq, so lane 0 of vd is lane 2 of vq and each by-lane form below multiplies
  // by the same 1 + 2^-12.
  const float32x2_t vd = vget_high_f32(vq);
  float out[4];
  vst1q_f32(out, vfmaq_laneq_f32(acc, b, vq, 2));
  EXPECT_EQ(out[0], e24);
  EXPECT_EQ(out[3], e24);
  vst1q_f32(out, vfmaq_lane_f32(acc, b, vd, 0));
  EXPECT_EQ(out[1], e24);
  vst1q_f32(out, vfmaq_n_f32(acc, b, 1.f + e12));
  EXPECT_EQ(out[2], e24);
  float half[2];
  // The 64-bit forms work on two lanes, hence the two-float buffer and the low halves of the
  // operands.
  vst1_f32(half, vfma_f32(vget_low_f32(acc), vget_low_f32(b), vget_low_f32(b)));
  EXPECT_EQ(half[0], e24);
  vst1_f32(half, vfma_lane_f32(vget_low_f32(acc), vget_low_f32(b), vd, 0));
  EXPECT_EQ(half[1], e24);
  vst1_f32(half, vfma_laneq_f32(vget_low_f32(acc), vget_low_f32(b), vq, 2));
  EXPECT_EQ(half[0], e24);
  // The other lane of the by-element source is not read.
  vst1q_f32(out, vfmaq_laneq_f32(vdupq_n_f32(1.f), vdupq_n_f32(2.f), vq, 0));
  EXPECT_EQ(out[0], 1.f);
}

TEST(NeonCompat, FixedPointToFloat) {
  const int32_t in[4] = {8, -12, 1, 65536};
  float out[4];
  // The result is the integer divided by 2^n. With n = 3, -12 becomes -12 / 8 = -1.5 and 65536
  // becomes 8192; with n = 16 below, 65536 becomes 1.
  vst1q_f32(out, vcvtq_n_f32_s32(vld1q_s32(in), 3));
  EXPECT_EQ(out[0], 1.f);
  EXPECT_EQ(out[1], -1.5f);
  EXPECT_EQ(out[2], 0.125f);
  EXPECT_EQ(out[3], 8192.f);
  vst1q_f32(out, vcvtq_n_f32_s32(vld1q_s32(in), 16));
  EXPECT_EQ(out[3], 1.f);
  EXPECT_EQ(out[2], 1.f / 65536.f);
}

TEST(NeonCompat, MultiVectorStores) {
  // dst has one spare float at each end. Stores start at dst + 1, so dst[0] and dst[17] stay zero
  // unless a store writes outside its sixteen floats.
  float src[16], dst[18];
  for (int i = 0; i < 16; ++i) src[i] = static_cast<float>(i);
  std::memset(dst, 0, sizeof(dst));
  vst1q_f32_x4(dst + 1, vld1q_f32_x4(src));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dst[i + 1], src[i]);
  EXPECT_EQ(dst[0], 0.f);
  EXPECT_EQ(dst[17], 0.f);
  std::memset(dst, 0, sizeof(dst));
  // The two-vector store covers dst[1] to dst[8], which makes dst[9] the first float it must leave
  // alone.
  vst1q_f32_x2(dst + 1, vld1q_f32_x2(src));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i + 1], src[i]);
  EXPECT_EQ(dst[9], 0.f);
  // Interleaved: lane i of vector k at 4 i + k, nothing written around;
  // the load takes them back.
  std::memset(dst, 0, sizeof(dst));
  // Vector k holds src[4k] to src[4k + 3]. For k = 2 and i = 1 the value 9 must land at dst[1 + 4
  // + 2] = dst[7].
  vst4q_f32(dst + 1, vld1q_f32_x4(src));
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dst[1 + 4 * i + k], src[4 * k + i]) << i << " " << k;
  }
  EXPECT_EQ(dst[0], 0.f);
  EXPECT_EQ(dst[17], 0.f);
  const float32x4x4_t back = vld4q_f32(dst + 1);
  for (int k = 0; k < 4; ++k) {
    float lanes[4];
    vst1q_f32(lanes, back.val[k]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lanes[i], src[4 * k + i]) << k << " " << i;
  }
}

TEST(NeonCompat, ReciprocalEstimateAndStep) {
  // FRECPE: 8-bit estimates; zero and infinity swap; tiny values overflow.
  const float in[8] = {1.0f, 3.0f, -2.0f, 0.0f, -kInf, 1e-39f, std::ldexp(1.0f, -127), 1e38f};
  float out[8];
  vst1q_f32(out, vrecpeq_f32(vld1q_f32(in)));
  vst1q_f32(out + 4, vrecpeq_f32(vld1q_f32(in + 4)));
  EXPECT_EQ(out[0], 0.998046875f);
  EXPECT_EQ(out[1], 0.3330078125f);
  EXPECT_EQ(out[2], -0.4990234375f);
  EXPECT_EQ(out[3], kInf);
  EXPECT_EQ(out[4], -0.0f);
  // The comparison above accepts +0 as well; only the sign bit shows that -inf gave -0.
  EXPECT_TRUE(std::signbit(out[4]));
  EXPECT_EQ(out[5], kInf);
  EXPECT_EQ(out[6], std::ldexp(1.99609375f, 126));
  EXPECT_EQ(out[7], std::ldexp(1.703125f, -127));  // subnormal result
  float nan_lane = kNaN;
  vst1q_f32(out, vrecpeq_f32(vdupq_n_f32(nan_lane)));
  EXPECT_TRUE(std::isnan(out[0]));

  // FRECPS: 2 - a * b with one rounding; infinity times zero gives 2.
  const float e11 = std::ldexp(1.f, -11), e12 = std::ldexp(1.f, -12), e24 = std::ldexp(1.f, -24);
  // Lane 0 needs the single rounding: 2 - (1 + 2^-11 + 2^-24) fits a float exactly, while a
  // product rounded first would give 1 - 2^-11. Lanes 1 and 2 would be NaN under ordinary
  // multiplication.
  const float a[4] = {1.f + e12, kInf, 0.0f, 3.0f};
  const float b[4] = {1.f + e12, 0.0f, -kInf, 0.5f};
  vst1q_f32(out, vrecpsq_f32(vld1q_f32(a), vld1q_f32(b)));
  EXPECT_EQ(out[0], 1.f - e11 - e24);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(out[2], 2.0f);
  EXPECT_EQ(out[3], 0.5f);
}

TEST(NeonCompat, IntegerMultiplyWraps) {
  // Each product except the last is near a multiple of 2^31: 2^30 * 4 = 2^32 leaves 0, and INT_MIN
  // * -1 = 2^31 wraps back to INT_MIN. 46341 squared is 2147488281, just past INT_MAX, and less
  // 2^32 it is -2147479015.
  const int32_t a[4] = {1 << 30, INT_MIN, -9, 46341};
  const int32_t b[4] = {4, -1, INT_MIN + 1, 46341};
  int32_t out[4];
  vst1q_s32(out, vmulq_s32(vld1q_s32(a), vld1q_s32(b)));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], INT_MIN);
  EXPECT_EQ(out[2], 2147483639);  // -9 * (-2^31 + 1) mod 2^32
  EXPECT_EQ(out[3], -2147479015);
  // The sum wraps like the product: INT_MAX + 0 stays, and INT_MAX + INT_MIN is -1.
  vst1q_s32(out, vmlaq_s32(vdupq_n_s32(INT_MAX), vld1q_s32(a), vld1q_s32(b)));
  EXPECT_EQ(out[0], INT_MAX);
  EXPECT_EQ(out[1], -1);
}

// The same bits as vmaxq_f32 with zero on every lane class: NaN kept,
// -0 and negatives to +0, denormals and infinities kept.
TEST(NeonCompat, MaxWithZeroIsTheMaximumWithZero) {
  std::vector<float> in = kInputs;
  // Four more values keep the length a multiple of four for the loads below. They are denormals of
  // both signs, which a flush to zero would lose.
  for (float v : {1e-45f, -1e-45f, 1e-39f, -1e-39f}) in.push_back(v);
  for (size_t i = 0; i < in.size(); i += 4) {
    const float32x4_t v = vld1q_f32(&in[i]);
    uint32_t want[4], got[4];
    // Compared as bits, since float equality would fail on NaN and would miss a -0 in place of +0.
    vst1q_u32(want, vreinterpretq_u32_f32(vmaxq_f32(v, vdupq_n_f32(0.f))));
    vst1q_u32(got, vreinterpretq_u32_f32(morvik::zent::MaxWithZero(v)));
    for (int l = 0; l < 4; ++l) {
      const float x = in[i + l];
      SCOPED_TRACE(x);
      EXPECT_EQ(got[l], want[l]);
      float g;
      std::memcpy(&g, &got[l], sizeof(g));
      if (std::isnan(x)) {
        EXPECT_TRUE(std::isnan(g));
      } else {
        EXPECT_EQ(g, x > 0.f ? x : 0.f);
        EXPECT_FALSE(std::signbit(g));
      }
    }
  }
}

// ARM's FMIN with a clip on every lane class: NaN kept, values above the
// clip to it, +0, -0 (the smaller zero), denormals and -inf kept; clips of
// either sign, +0 and the largest float among them. (SIMDe's vminq_f32
// gives +0 for -0 against +0.)
TEST(NeonCompat, MinWithClipIsTheMinimumWithTheClip) {
  std::vector<float> in = kInputs;
  // Adds +0 beside the -0 of the table, so that both zeros meet the zero clip; again four values,
  // to fill whole vectors.
  for (float v : {1e-45f, -1e-45f, 1e-39f, 0.f}) in.push_back(v);
  for (float clip : {6.f, 0.5f, 0.f, -1.5f, 3.4028235e38f}) {
    for (size_t i = 0; i < in.size(); i += 4) {
      float got[4];
      vst1q_f32(got, morvik::zent::MinWithClip(vld1q_f32(&in[i]), vdupq_n_f32(clip)));
      for (int l = 0; l < 4; ++l) {
        const float x = in[i + l];
        SCOPED_TRACE(std::to_string(x) + " clip " + std::to_string(clip));
        if (std::isnan(x)) {
          EXPECT_TRUE(std::isnan(got[l]));
          continue;
        }
        // A plain x < clip is false for -0 against +0 and would choose the clip, so equal zeros
        // take x and keep its sign. Otherwise the smaller wins: 2.5 with clip 0.5 gives 0.5.
        const float want = x == 0.f && clip == 0.f ? x : x < clip ? x : clip;
        uint32_t g, w;
        std::memcpy(&g, &got[l], sizeof(g));
        std::memcpy(&w, &want, sizeof(w));
        EXPECT_EQ(g, w);
      }
    }
  }
}

}  // namespace

// The activation code, its constants and the int8 output rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/int8/int8_output.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The constants differ from one another and are set for every type, so a constant taken from the
// wrong field, or kept for a type that has no use for it, shows up in the table below.
FusedActivation Act(bool on, ActivationType type) {
  FusedActivation a;
  a.has_active = on;
  a.active_type = type;
  a.relu_clipped_coef = 4.5f;
  a.leaky_relu_alpha = 0.25f;
  a.hard_swish_threshold = 5.f;
  a.hard_swish_scale = 3.f;
  a.hard_swish_offset = 2.f;
  return a;
}

TEST(FusedActivation, CodesAndConstantsByActivationType) {
  struct Case {
    bool on;
    ActivationType type;
    int flag;
    float clip, alpha, offset, inv_scale, threshold;
  };
  // The first row has relu6 switched off: the flag wins and even the clip of 4.5 is dropped.
  // Active types without a code of their own, such as sigmoid, give the same all-zero result as no
  // activation, so the code alone cannot tell them apart.
  const std::vector<Case> cases = {
      {false, ActivationType::kRelu6, 0, 0, 0, 0, 0, 0},
      {true, ActivationType::kIdentity, 0, 0, 0, 0, 0, 0},
      {true, ActivationType::kRelu, 1, 0, 0, 0, 0, 0},
      {true, ActivationType::kRelu6, 2, 4.5f, 0, 0, 0, 0},
      {true, ActivationType::kPRelu, 0, 0, 0, 0, 0, 0},
      {true, ActivationType::kLeakyRelu, 3, 0, 0.25f, 0, 0, 0},
      {true, ActivationType::kSigmoid, 0, 0, 0, 0, 0, 0},
      {true, ActivationType::kHardSwish, 4, 0, 0, 2.f, 1.f / 3.f, 5.f},
      {true, ActivationType::kHardSigmoid, 0, 0, 0, 0, 0, 0},
      {true, ActivationType::kMish, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const ActCode code = MakeActCode(Act(c.on, c.type));
    EXPECT_EQ(code.flag_act, c.flag);
    EXPECT_EQ(code.clip, c.clip);
    EXPECT_EQ(code.alpha, c.alpha);
    EXPECT_EQ(code.offset, c.offset);
    // Exact equality: the reciprocal has to be the single float division 1 / 3, the same value the
    // table computes.
    EXPECT_EQ(code.inv_scale, c.inv_scale);
    EXPECT_EQ(code.threshold, c.threshold);
  }
}

TEST(FusedActivation, ConvertsFromAnyRecordWithTheFields) {
  struct Record {
    // A plain int rather than the enum; the conversion has to turn 10 into kHardSwish.
    int active_type = 10;
    bool has_active = true;
    float relu_clipped_coef = 1.f, leaky_relu_alpha = 2.f, hard_swish_threshold = 3.f,
          hard_swish_scale = 4.f, hard_swish_offset = 5.f;
  } r;
  // Copy initialization, so this compiles only while the conversion from a foreign record is
  // implicit.
  const FusedActivation a = r;
  EXPECT_TRUE(a.has_active);
  EXPECT_EQ(a.active_type, ActivationType::kHardSwish);
  EXPECT_EQ(MakeActCode(a).inv_scale, 0.25f);
  EXPECT_EQ(MakeActCode(a).offset, 5.f);
}

TEST(FusedActivation, TwelveFloatLayout) {
  float out[12];
  // Three groups of four equal floats, each ready to load as one vector. Hard_swish fills them
  // with reciprocal scale, offset and threshold; relu6 and leaky relu put their clip or slope in
  // the first group.
  MakeActConstants12(MakeActCode(Act(true, ActivationType::kHardSwish)), out);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i], 1.f / 3.f);
    EXPECT_EQ(out[4 + i], 2.f);
    EXPECT_EQ(out[8 + i], 5.f);
  }
  // The array still holds the hard_swish values, so the zeros expected below must really be
  // written.
  MakeActConstants12(MakeActCode(Act(true, ActivationType::kRelu6)), out);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i], 4.5f);
    EXPECT_EQ(out[4 + i], 0.f);
    EXPECT_EQ(out[8 + i], 0.f);
  }
  MakeActConstants12(MakeActCode(Act(true, ActivationType::kLeakyRelu)), out);
  EXPECT_EQ(out[3], 0.25f);
  MakeActConstants12(MakeActCode(Act(true, ActivationType::kRelu)), out);
  for (float v : out) EXPECT_EQ(v, 0.f);
}

TEST(FusedActivation, FormulasScalarAndVectorAgree) {
  const std::vector<float> xs = {-7.f, -4.f, -2.f, -1.f, -0.f, 0.f, 0.5f, 1.f,
                                 3.f,  4.f,  7.f,  kInf, -kInf, kNaN};
  FusedActivation six;  // the defaults: clip 6, hard_swish 6, 6, 3
  six.has_active = true;
  six.leaky_relu_alpha = 0.1f;
  struct Expect {
    ActivationType type;
    std::vector<std::pair<float, float>> points;
  };
  // The expected values repeat the float operations instead of giving decimals: -2 * 0.1f, and for
  // hard_swish at 1 the factor 1 + 3 = 4 times x times the rounded reciprocal of 6. At 4 the
  // factor 7 is cut to 6, which gives 4 back.
  const std::vector<Expect> expects = {
      {ActivationType::kRelu, {{-1.f, 0.f}, {7.f, 7.f}}},
      {ActivationType::kRelu6, {{7.f, 6.f}, {-1.f, 0.f}, {4.f, 4.f}}},
      {ActivationType::kLeakyRelu, {{-2.f, -2.f * 0.1f}, {0.f, 0.f}, {3.f, 3.f}}},
      {ActivationType::kHardSwish, {{1.f, 4.f * (1.f * (1.f / 6.f))}, {-4.f, 0.f}, {4.f, 4.f},
                                    {3.f, 3.f}}},
  };
  for (const Expect& e : expects) {
    // The type changes on the shared record, so the code and the vectors must be built again after
    // it.
    six.active_type = e.type;
    const ActCode code = MakeActCode(six);
    const ActVectors vec = MakeActVectors(code);
    for (const auto& p : e.points) {
      EXPECT_EQ(ActScalar(p.first, code), p.second) << static_cast<int>(e.type) << " " << p.first;
    }
    for (float x : xs) {
      float lanes[4];
      vst1q_f32(lanes, ActVector(vdupq_n_f32(x), vec));
      const float s = ActScalar(x, code);
      // Comparing bytes tells -0 from 0 and lets equal NaNs match, which == would not. One lane is
      // enough, as all four hold the same x.
      EXPECT_EQ(std::memcmp(&lanes[0], &s, sizeof(float)), 0)
          << static_cast<int>(e.type) << " x=" << x << " vector " << lanes[0] << " scalar " << s;
      const float ref = test::RefActivation(x, six);
      // Looser than the byte check: zeros of either sign match, and a NaN need only be a NaN.
      // Hard_swish makes one from -infinity too, as 0 times infinity.
      EXPECT_TRUE(std::isnan(ref) ? std::isnan(s) : s == ref) << x;
    }
  }
  // The record still has the type of the last table entry, so hard_swish must stay last in
  // `expects`; 4 / 6 is about 0.6667.
  EXPECT_NEAR(ActScalar(1.f, MakeActCode(six)), 0.6667f, 1e-4f);
}

TEST(Int8Output, RuleTableGivesTheSameOnScalarAndVectorForms) {
  // Halves go away from zero, so -126.5 gives -127 and 2.5 gives 3. 0.49999997 must give 0,
  // although adding 0.5 in float rounds up to 1 and truncating that would give 1. Results stay
  // within -127 to 127, and NaN gives -127.
  const std::vector<float> in = {-127.6f, -127.4f, -126.5f, -2.5f, -0.5f, 0.49999997f,
                                 0.5f,    2.5f,    127.5f,  1000.f, kNaN, kInf,
                                 -kInf,   -0.f,    126.5f,  -1000.f};
  const std::vector<int8_t> expected = {-127, -127, -127, -3, -1, 0,   1,   3,
                                        127,  127,  -127, 127, -127, 0, 127, -127};
  // Fatal on failure, because the vector loads below read 16 floats whatever the size is.
  ASSERT_EQ(in.size(), 16u);
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(Int8FromFloat(in[i]), expected[i]) << in[i];
    EXPECT_EQ(test::RefInt8(in[i]), expected[i]) << in[i];
  }
  int8_t v16[16];
  vst1q_s8(v16, Int8FromFloat(vld1q_f32(&in[0]), vld1q_f32(&in[4]), vld1q_f32(&in[8]),
                              vld1q_f32(&in[12])));
  int8_t v8[8];
  // The narrower forms take parts of the same table, so their results are checked at offsets 8 and
  // 4 of `expected`.
  vst1_s8(v8, Int8FromFloat(vld1q_f32(&in[8]), vld1q_f32(&in[12])));
  int8_t v4[4];
  StoreInt8x4(v4, vld1q_f32(&in[4]));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v16[i], expected[i]) << in[i];
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v8[i], expected[8 + i]) << in[8 + i];
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v4[i], expected[4 + i]) << in[4 + i];
}

TEST(Int8Output, ScaleAndBiasAreOneFusedMultiplyAdd) {
  // 3 * (1/3 rounded) is 1 + 2^-25 exactly; with -1 added the fused result is
  // 2^-25, the separately rounded one 0.
  const float third = 1.f / 3.f;
  const float fused = RequantValue(3, third, -1.f);
  EXPECT_EQ(fused, std::fma(third, 3.f, -1.f));
  // Guards the point of the test: a zero here would mean that the product was rounded before the
  // bias was added.
  EXPECT_NE(fused, 0.f);
  float lanes[4];
  // The vector form starts from int32 lanes and must convert them and fuse the operations just as
  // the scalar form does.
  vst1q_f32(lanes, RequantValue(vdupq_n_s32(3), vdupq_n_f32(third), vdupq_n_f32(-1.f)));
  EXPECT_EQ(lanes[2], fused);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

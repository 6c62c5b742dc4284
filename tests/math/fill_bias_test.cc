// Bias and activation epilogues against plain loops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "backends/arm/math/gemm/fc_epilogue.h"
#include "backends/arm/math/gemm/fill_bias_relu.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// The activation of the epilogues: hard_swish divides by its scale.
float PlaneRef(float x, const FusedActivation* act) {
  // A null pointer and has_active off both mean identity, whatever active_type holds; the test of
  // inactive types below depends on that.
  if (act == nullptr || !act->has_active) return x;
  if (act->active_type == ActivationType::kHardSwish) {
    // The factor is x + offset held to [0, threshold]. With offset 3, threshold 6 and scale 6, x =
    // 1 gives g = 4 and a result of 4 / 6. The product comes before the division, and that order
    // matters: multiplying by a rounded reciprocal can change the last bit, and the results are
    // compared bit for bit.
    float g = x + act->hard_swish_offset;
    g = g > 0.f ? g : 0.f;
    g = g < act->hard_swish_threshold ? g : act->hard_swish_threshold;
    return x * g / act->hard_swish_scale;
  }
  return test::RefActivation(x, *act);
}

// Sizes below, at and just above 16, the width of a vector group; 35 is two groups and a remainder
// of 3.
const std::vector<int> kPlaneSizes = {1, 3, 15, 16, 17, 35};

TEST(FillBiasAct, MatchesPlainLoopOverSizesAndActivations) {
  int index = 0;
  for (const auto& named : test::ActivationTable()) {
    // An active sigmoid is fatal in fill_bias_act, as the death test below checks, so it cannot
    // run here.
    if (named.act.active_type == ActivationType::kSigmoid) continue;
    for (int size : kPlaneSizes) {
      for (bool flag_bias : {true, false}) {
        SCOPED_TRACE(named.name + " size " + std::to_string(size) + " bias " +
                     std::to_string(flag_bias));
        const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
        const int channel = 3;
        const auto values = test::RandomFloats(channel * size, 7 + size, -8.f, 8.f);
        GuardedBuffer<float> data(values, guard);
        GuardedBuffer<float> bias(test::RandomFloats(channel, 3, -2.f, 2.f), guard);
        // The call works in place on data, which is why the inputs stay in `values` for the
        // reference. Without bias the pointer is null as well as the flag off, so any read through
        // it would crash.
        fill_bias_act(data.data(), flag_bias ? bias.data() : nullptr, channel, size, flag_bias,
                      &named.act);
        std::vector<float> expected(values);
        for (int c = 0; c < channel; ++c) {
          for (int i = 0; i < size; ++i) {
            float& x = expected[c * size + i];
            // One bias value serves all `size` elements of its channel, and it is added before the
            // activation, so a clip applies to the biased value.
            x = PlaneRef(flag_bias ? x + bias[c] : x, &named.act);
          }
        }
        EXPECT_TRUE(test::BitEqual(expected, data.ToVector()));
      }
    }
  }
}

TEST(FillBiasAct, NullActivationAndInactiveTypeAddBiasOnly) {
  FusedActivation sigmoid_off;
  // has_active keeps its default here, which has to be off: an active sigmoid would end the
  // process.
  sigmoid_off.active_type = ActivationType::kSigmoid;
  // The casts give both list elements one type; a braced list of nullptr and a FusedActivation
  // pointer has no type to deduce.
  for (const FusedActivation* act : {static_cast<const FusedActivation*>(nullptr),
                                     static_cast<const FusedActivation*>(&sigmoid_off)}) {
    std::vector<float> data = {-1.f, 2.f, -3.f, 4.f};
    const float bias[2] = {0.5f, -0.5f};
    fill_bias_act(data.data(), bias, 2, 2, true, act);
    // Every sum is exactly representable, so plain equality holds. The negative results also show
    // that no relu was applied.
    EXPECT_EQ(data, (std::vector<float>{-0.5f, 2.5f, -3.5f, 3.5f}));
  }
}

// Plain loop of the float calibrated form.
std::vector<float> CalibRef(const std::vector<int32_t>& din, const float* bias,
                            const std::vector<float>& scale, int channel, int size,
                            const FusedActivation* act) {
  std::vector<float> out(din.size());
  for (int c = 0; c < channel; ++c) {
    for (int i = 0; i < size; ++i) {
      // One rounding for scale and bias together. A separate product and sum could differ in the
      // last bit and fail the bit comparison.
      const float v = std::fma(scale[c], static_cast<float>(din[c * size + i]),
                               bias != nullptr ? bias[c] : 0.f);
      out[c * size + i] = PlaneRef(v, act);
    }
  }
  return out;
}

TEST(FillBiasActCalib, FloatAndInt8MatchPlainLoops) {
  int index = 0;
  for (const auto& named : test::ActivationTable()) {
    const auto type = named.act.active_type;
    // Hard_swish works in fill_bias_act but is fatal in this function, so the skip list is longer
    // than in the plain test.
    if (type == ActivationType::kSigmoid || type == ActivationType::kHardSwish) continue;
    for (int size : kPlaneSizes) {
      for (bool flag_bias : {true, false}) {
        SCOPED_TRACE(named.name + " size " + std::to_string(size));
        const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
        const int channel = 2;
        const auto din = test::RandomInts(channel * size, 11 + size, -2000, 2000);
        // With inputs near 2000 the channels reach about 125 + 3.25 = 128.25 and 220 - 7.5 =
        // 212.5, so the int8 output has to clamp in both.
        const std::vector<float> scale = {0.0625f, 0.11f};
        const std::vector<float> bias_v = {3.25f, -7.5f};
        GuardedBuffer<int32_t> in(din, guard);
        GuardedBuffer<float> scale_b(scale, guard), bias_b(bias_v, guard);
        GuardedBuffer<float> out_f(channel * size, guard);
        GuardedBuffer<int8_t> out_i(channel * size, guard);
        const float* bias = flag_bias ? bias_b.data() : nullptr;
        fill_bias_act_calib(out_f.data(), in.data(), bias, scale_b.data(), channel, size,
                            flag_bias, &named.act);
        // The type of the output pointer selects the int8 form; the other arguments are those of
        // the float call.
        fill_bias_act_calib(out_i.data(), in.data(), bias, scale_b.data(), channel, size,
                            flag_bias, &named.act);
        const auto expected = CalibRef(din, bias, scale, channel, size, &named.act);
        EXPECT_TRUE(test::BitEqual(expected, out_f.ToVector()));
        std::vector<int8_t> expected_i;
        // The int8 reference starts from the activated float, so rounding and clamping come last.
        for (float v : expected) expected_i.push_back(test::RefInt8(v));
        EXPECT_TRUE(test::BitEqual(expected_i, out_i.ToVector()));
      }
    }
  }
}

TEST(FillBiasActCalib, Int8RemainderFollowsTheSameRuleAsVectors) {
  // 17 elements: 16 in the vector group, one in the remainder. A NaN scale
  // makes every value NaN, which is -127 everywhere; halves round away.
  const int size = 17;
  std::vector<int32_t> din(2 * size, 5);
  // Channel 0 turns into NaN and channel 1 into 5 * 0.5 = 2.5, so each rule meets both the vector
  // group and the remainder.
  const float scale[2] = {std::numeric_limits<float>::quiet_NaN(), 0.5f};
  const float bias[2] = {0.f, 0.f};
  std::vector<int8_t> out(2 * size, 0);
  fill_bias_act_calib(out.data(), din.data(), bias, scale, 2, size, false,
                      static_cast<const FusedActivation*>(nullptr));
  for (int i = 0; i < size; ++i) {
    EXPECT_EQ(out[i], -127) << i;
    EXPECT_EQ(out[size + i], 3) << i;  // 2.5 rounds to 3
  }
  din.assign(2 * size, -300);
  fill_bias_act_calib(out.data(), din.data(), bias, scale, 2, size, true,
                      static_cast<const FusedActivation*>(nullptr));
  // Index 33 is the last element of channel 1, the one in the remainder.
  EXPECT_EQ(out[2 * size - 1], -127);  // -150 clamps to -127, never -128
}

TEST(FillBiasFc, MatchesPlainLoopOverColumnCounts) {
  for (const auto& named : test::ActivationTable()) {
    const auto type = named.act.active_type;
    // Entries that are not active pass whatever their type, since they only add the bias. Among
    // active ones just relu and relu6 are run; leaky relu and hard_swish are fatal here.
    if (named.act.has_active && type != ActivationType::kRelu && type != ActivationType::kRelu6) {
      continue;
    }
    // Multiples of 4 and counts that leave a remainder, both below and above 16.
    for (int channel : {1, 3, 4, 7, 12, 16, 19, 31}) {
      SCOPED_TRACE(named.name + " channel " + std::to_string(channel));
      const int num = 3;
      const auto values = test::RandomFloats(num * channel, channel, -9.f, 9.f);
      GuardedBuffer<float> out(values, channel % 2 ? Guard::kBefore : Guard::kAfter);
      GuardedBuffer<float> bias(test::RandomFloats(channel, 5, -2.f, 2.f));
      fill_bias_fc(out.data(), bias.data(), num, channel, &named.act);
      std::vector<float> expected(values);
      for (int i = 0; i < num; ++i) {
        for (int j = 0; j < channel; ++j) {
          // The bias follows the column, not the row as in fill_bias_act: with 4 columns, element
          // 6 is row 1, column 2 and takes bias[2].
          expected[i * channel + j] = PlaneRef(expected[i * channel + j] + bias[j], &named.act);
        }
      }
      EXPECT_TRUE(test::BitEqual(expected, out.ToVector()));
    }
  }
}

FusedActivation Active(ActivationType type) {
  FusedActivation a;
  // Needed for the death tests: with the flag off the type is ignored and nothing would be fatal.
  a.has_active = true;
  a.active_type = type;
  return a;
}

TEST(FillBiasDeathTest, UnsupportedActivationsAreFatal) {
  std::vector<float> f(4, 1.f);
  std::vector<int32_t> i32(4, 1);
  std::vector<int8_t> i8(4, 0);
  // Serves as bias and as scale, which works because each call below has a single channel.
  const float one[1] = {1.f};
  const FusedActivation leaky = Active(ActivationType::kLeakyRelu);
  const FusedActivation hswish = Active(ActivationType::kHardSwish);
  const FusedActivation sigmoid = Active(ActivationType::kSigmoid);
  // EXPECT_DEATH runs the call in a child process and matches its error output as a regular
  // expression. The source line is matched by [0-9]+, so moving code is harmless, but the wording,
  // file and function names and the numeric activation types (4, 5 and 10) are pinned.
  EXPECT_DEATH(fill_bias_fc(f.data(), one, 4, 1, &leaky),
               "backends/arm/math/gemm/fc_epilogue.cc fill_bias_fc:[0-9]+\\] This act_type: 4 doesn't support");
  EXPECT_DEATH(fill_bias_fc(f.data(), one, 4, 1, &hswish), "This act_type: 10 doesn't support");
  EXPECT_DEATH(fill_bias_act_calib(f.data(), i32.data(), one, one, 1, 4, true, &hswish),
               "fill_bias_relu.cc fill_bias_act_calib:[0-9]+\\] this act_type: 10 fuse not support");
  EXPECT_DEATH(fill_bias_act_calib(i8.data(), i32.data(), one, one, 1, 4, true, &hswish),
               "this act_type: 10 fuse not support");
  EXPECT_DEATH(fill_bias_act(f.data(), one, 1, 4, true, &sigmoid),
               "fill_bias_relu.cc fill_bias_act:[0-9]+\\] this act_type: 5 fuse not support");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

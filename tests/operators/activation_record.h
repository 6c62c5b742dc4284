// Whole-record comparison of activation records, for the activation
// operators and the fused activations of the convolutions.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "operators/params/activation.h"

namespace morvik {
namespace zent {
namespace test {

using operators::ActivationParam;

// Every float field of the record, to compare whole records.
inline const std::vector<std::pair<const char*, float ActivationParam::*>> kFloatFields = {
    {"leaky_relu_alpha", &ActivationParam::leaky_relu_alpha},
    {"relu_clipped_coef", &ActivationParam::relu_clipped_coef},
    {"swish_beta", &ActivationParam::swish_beta},
    {"hard_sigmoid_slope", &ActivationParam::hard_sigmoid_slope},
    {"hard_sigmoid_offset", &ActivationParam::hard_sigmoid_offset},
    {"hard_swish_threshold", &ActivationParam::hard_swish_threshold},
    {"hard_swish_scale", &ActivationParam::hard_swish_scale},
    {"hard_swish_offset", &ActivationParam::hard_swish_offset},
    {"swish_scale", &ActivationParam::swish_scale},
    {"thresholded_relu_threshold", &ActivationParam::thresholded_relu_threshold},
    {"elu_alpha", &ActivationParam::elu_alpha},
    {"relu6_threshold", &ActivationParam::relu6_threshold},
    {"softplus_beta", &ActivationParam::softplus_beta},
    {"softplus_threshold", &ActivationParam::softplus_threshold},
};

// The block an activation attaches with when the model states nothing
// optional, spelled out field by field so that a changed default shows.
inline ActivationParam StatedActivationDefaults() {
  ActivationParam p;
  p.active_type = ActivationType::kIdentity;
  p.has_active = false;
  p.prelu_mode = "channel";
  p.gelu_approximate = false;
  const std::vector<float> values = {0.f, 6.f, 1.f, 0.2f, 0.5f, 6.f, 6.f,
                                     3.f, 6.f, 1.f, 1.f, 6.f, 1.f, 20.f};
  for (size_t i = 0; i < kFloatFields.size(); ++i) p.*kFloatFields[i].second = values.at(i);
  return p;
}

inline void ExpectSameRecord(const ActivationParam& actual, const ActivationParam& expected) {
  EXPECT_EQ(actual.active_type, expected.active_type);
  EXPECT_EQ(actual.has_active, expected.has_active);
  EXPECT_EQ(actual.prelu_mode, expected.prelu_mode);
  EXPECT_EQ(actual.gelu_approximate, expected.gelu_approximate);
  for (const auto& field : kFloatFields) {
    EXPECT_EQ(actual.*field.second, expected.*field.second) << field.first;
  }
}

}  // namespace test
}  // namespace zent
}  // namespace morvik

// Models of the reductions and the normalisations, written with the model
// writer for the end-to-end tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace networks {

// reduce_max/min/prod/sum/mean of a fed x [N, c, h, w] on ARM, reduce_max
// of an int64 xi, arg_max, reduce_all/any of a bool xb on the host.
std::string ReductionsModel(int64_t c, int64_t h, int64_t w);

// instance_norm (leaky_relu fused), group_norm, lrn on ARM, norm and p_norm
// on the host over a fed x [1, C, H, W]; inverse of a fed m.
namespace norm_model {
constexpr int kC = 6, kH = 3, kW = 5, kGroups = 3, kM = 3;
// n values from `from` by `step` (the scales and biases).
std::vector<float> Ramp(int n, float from, float step);
std::string ModelBytes();
}  // namespace norm_model

// Two layer_norm operators over a fed x [N, C, W]: rows of the last axis
// with Scale() and Bias(), then rows of both trailing axes without.
namespace layer_norm_model {
constexpr int kC = 3, kW = 5;
constexpr float kEps = 1e-5f;
std::vector<float> Scale();
std::vector<float> Bias();
std::string ModelBytes();
}  // namespace layer_norm_model

}  // namespace networks
}  // namespace zent
}  // namespace morvik

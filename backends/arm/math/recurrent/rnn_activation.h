// Activation names and codes of the recurrent kernels, and the activation
// dispatcher their cells call.
#pragma once

#include <string>

#include "api/morvik_activation.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// "sigmoid", "tanh", "relu" and "identity" (exact) to their codes; any
// other name is fatal, "unsupported activation type: <name>".
ActivationType get_gru_act_type(const std::string& name);

// out = act(in) over count floats at `threads` threads: relu, sigmoid
// (and sigmoid_v2), tanh (and tanh_v2). Any other code, identity included,
// is fatal, "unsupport activation type:<code>".
void activation(const float* in, float* out, int count, ActivationType code, int threads);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

/*
 * Maps activation names to codes and dispatches codes to the fp32 activation kernels. The two sets
 * differ: get_gru_act_type accepts identity, which activation() rejects, while the V2 codes
 * accepted there have no name here.
 */
#include "backends/arm/math/recurrent/rnn_activation.h"

#include "backends/arm/math/activation/activation_fp32.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

ActivationType get_gru_act_type(const std::string& name) {
  if (name == "sigmoid") return ActivationType::kSigmoid;
  if (name == "tanh") return ActivationType::kTanh;
  if (name == "relu") return ActivationType::kRelu;
  if (name == "identity") return ActivationType::kIdentity;
  LOG(FATAL) << "unsupported activation type: " << name;
  // Gives the function a value on this path too; the fatal log above comes first.
  return ActivationType::kIdentity;
}

void activation(const float* in, float* out, int count, ActivationType code, int threads) {
  switch (code) {
    case ActivationType::kRelu:
      act_relu(in, out, count, threads);
      return;
    case ActivationType::kSigmoid:
    // The V2 codes share the kernel of the plain ones.
    case ActivationType::kSigmoidV2:
      act_sigmoid(in, out, count, threads);
      return;
    case ActivationType::kTanh:
    case ActivationType::kTanhV2:
      act_tanh(in, out, count, threads);
      return;
    default:
      LOG(FATAL) << "unsupport activation type:" << static_cast<int>(code);
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

/*
 * Prepares scales, activation constants and bias for the 8-bit convolution kernels, which call
 * these helpers while setting up.
 */
#include "kernels/arm/conv/conv_int8_scales.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

std::vector<float> RepeatFilterScales(const std::vector<float>& scales, int oc,
                                      const char* bad_count) {
  // A single scale with oc = 1 passes through to the plain return; an empty list is fatal for any
  // positive oc.
  if (scales.size() == 1 && oc > 1) return std::vector<float>(static_cast<size_t>(oc), scales[0]);
  if (scales.size() != static_cast<size_t>(oc)) LOG(FATAL) << bad_count;
  return scales;
}

void DivideActivationByOutputScale(operators::ActivationParam* act, float output_scale) {
  if (act->active_type == ActivationType::kRelu6) {
    act->relu_clipped_coef /= output_scale;
  } else if (act->active_type == ActivationType::kHardSwish) {
    // All three must move together: the clamped factor and its divisor shrink alike, so their
    // ratio is kept.
    act->hard_swish_threshold /= output_scale;
    act->hard_swish_scale /= output_scale;
    act->hard_swish_offset /= output_scale;
  }
}

namespace {

// `scaled` may be `bias` itself, as in the Winograd kernel: each element is read before its slot
// is overwritten.
template <typename Op>
void MapBias(const TensorZent& bias, TensorZent* scaled, const Op& op) {
  scaled->Resize(bias.dims());
  const float* src = bias.data<float>();
  float* dst = scaled->mutable_data<float>();
  for (int64_t i = 0; i < bias.numel(); ++i) dst[i] = op(src[i]);
}

}  // namespace

void MultiplyBias(const TensorZent& bias, float factor, TensorZent* scaled) {
  MapBias(bias, scaled, [factor](float b) { return factor * b; });
}

void DivideBias(const TensorZent& bias, float divisor, TensorZent* scaled) {
  MapBias(bias, scaled, [divisor](float b) { return b / divisor; });
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

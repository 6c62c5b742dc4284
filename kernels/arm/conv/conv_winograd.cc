/*
 * Convolves 3x3 filters in the Winograd domain, for float and for int8 input. ReInitWhenNeeded
 * does nearly all the preparation: it chooses the tile edge from the output size and thread count,
 * then sizes the workspace and transforms the filter for that edge. Run picks the routine by the
 * same stored edge, because a filter transformed for one tile cannot be read by the routine of
 * another. So a change of input dims or threads has to pass through ReInitWhenNeeded before the
 * next Run.
 */
#include "kernels/arm/conv/conv_winograd.h"

#include <algorithm>
#include <vector>

#include "backends/arm/math/winograd/winograd_fp32.h"
#include "backends/arm/math/winograd/winograd_int8.h"
#include "core/device_info.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "kernels/arm/conv/conv_int8_scales.h"
#include "kernels/arm/conv_compute.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/conv.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

using FloatWinogradConv = WinogradConv<PrecisionType::kFloat, PrecisionType::kFloat>;

void FloatWinogradConv::PrepareForRun() {
  CHECK(this->context()) << "the convolution implementation has no context";
  CheckConvWriterActivation(Param().activation_param, "winograd");
  ReInitWhenNeeded();
}

// Rebuilds everything when the input dims or the thread count differ from the cached pair, even if
// the tile edge comes out the same. The output dims must already match the new input, since the
// tile edge is derived from them. The filter itself is not part of the key and is taken as
// constant.
void FloatWinogradConv::ReInitWhenNeeded() {
  CHECK(this->context()) << "the convolution implementation has no context";
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  // The per-thread tile buffers make the workspace follow the thread count
  // as well as the shape.
  const int threads = context()->GetArmContext().threads();
  if (x_dims == cached_input_dims_ && threads == cached_threads_) return;
  cached_input_dims_ = x_dims;
  cached_threads_ = threads;

  const std::vector<int32_t>& pads = *param.paddings;
  const ConvExtents e = ConvExtentsOf(param);
  const int ic = e.ic, ih = e.ih, iw = e.iw, oc = e.oc, oh = e.oh, ow = e.ow;
  tile_size_ = winograd_fp32_tile_size(oh, ow, threads);
  workspace_bytes_ = winograd_fp32_workspace_bytes(ic, oc, ih, iw, pads[0], pads[1], pads[2],
                                                   pads[3], tile_size_, threads);

  // The transform writes the real channels only: the padded ones stay 0.
  CheckHolds<float>(param.filter, "conv Filter");
  packed_weights_.Resize({1, 1, 1, winograd_fp32_weights_size(oc, ic, tile_size_)});
  float* packed = packed_weights_.mutable_data<float>();
  std::fill(packed, packed + packed_weights_.numel(), 0.f);
  // Working space for the transform, freed on return. The cast comes first so that the product is
  // computed in size_t: oc = 16, ic = 8 and edge 8 need 16 * 8 * 64 = 8192 floats.
  std::vector<float> scratch(static_cast<size_t>(oc) * ic * tile_size_ * tile_size_);
  // The edge is the output block plus 2 for a 3x3 filter, so 8, 6 and 4 pair with the f6x3, f4x3
  // and f2x3 routines in Run.
  const auto transform = tile_size_ == 8   ? winograd_trans_weights_fp32_8x8
                         : tile_size_ == 6 ? winograd_trans_weights_fp32_6x6
                                           : winograd_trans_weights_fp32_4x4;
  transform(packed, param.filter->data<float>(), ic, oc, scratch.data());
}

void FloatWinogradConv::Run() {
  const operators::ConvParam& param = Param();
  DeviceInfo::Global().ReserveWorkspace(workspace_bytes_);
  const DDim& x_dims = param.x->dims();
  const DDim& o_dims = param.output->dims();
  CheckHolds<float>(param.x, "conv Input");
  const float* bias = nullptr;
  if (param.bias != nullptr) {
    CheckHolds<float>(param.bias, "conv Bias");
    bias = param.bias->data<float>();
  }
  float* out = param.output->mutable_data<float>();
  const int oh = static_cast<int>(o_dims[2]);
  const int ow = static_cast<int>(o_dims[3]);
  // Both edge-4 routines read the same 4x4 transformed filter, so this last choice can be made per
  // run from the output size without another transform.
  const auto conv = tile_size_ == 8                     ? winograd_conv_f6x3_fp32
                    : tile_size_ == 6                   ? winograd_conv_f4x3_fp32
                    : winograd_fp32_use_small(oh, ow) ? winograd_conv_f2x3_small_fp32
                                                        : winograd_conv_f2x3_fp32;
  conv(param.x->data<float>(), out, static_cast<int>(x_dims[0]), static_cast<int>(o_dims[1]), oh,
       ow, static_cast<int>(x_dims[1]), static_cast<int>(x_dims[2]),
       static_cast<int>(x_dims[3]), packed_weights_.data<float>(), bias, MakeConvGeometry(param),
       &context()->GetArmContext());
}

template <PrecisionType Out>
void WinogradConv<PrecisionType::kInt8, Out>::PrepareForRun() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  // The int32 writer fuses these.
  CheckConvWriterActivation(Param().activation_param, "winograd");
  ReInitWhenNeeded();
}

// Every derived value starts again from the operator's own scales and bias, so repeated calls do
// not pile up factors. The activation constants are the exception, as they are overwritten in the
// param itself.
template <PrecisionType Out>
void WinogradConv<PrecisionType::kInt8, Out>::ReInitWhenNeeded() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  // The per-thread group buffers make the workspace follow the thread count.
  const int threads = context()->GetArmContext().threads();
  if (x_dims == cached_input_dims_ && threads == cached_threads_) return;
  cached_input_dims_ = x_dims;
  cached_threads_ = threads;

  const std::vector<int32_t>& pads = *param.paddings;
  const ConvExtents e = ConvExtentsOf(param);
  const int ic = e.ic, ih = e.ih, iw = e.iw, oc = e.oc, oh = e.oh, ow = e.ow;

  channel_scales_ = RepeatFilterScales(param.weight_scale,
                                       static_cast<int>(param.filter->dims()[0]),
                                       "weights scale size must equal to filter size");
  for (float& s : channel_scales_) s = s * param.input_scale;
  // The factor 1 makes a fresh copy of the raw bias, which Run uses unchanged for float output.
  // For int8 output the copy is then scaled in place below: a bias of 3 at output scale 0.5
  // becomes 6, and the next shape starts from 3 again.
  if (param.bias != nullptr) MultiplyBias(*param.bias, 1.f, &scaled_bias_);
  if (Out == PrecisionType::kInt8) {
    // Without the flag a second shape would divide the stored constants again: a relu6 clip of 6
    // at output scale 0.5 becomes 12, and would then become 24.
    if (!activation_divided_) {
      DivideActivationByOutputScale(&param.activation_param, param.output_scale);
      activation_divided_ = true;
    }
    const float inv = 1.f / param.output_scale;
    for (float& s : channel_scales_) s = s * inv;
    if (param.bias != nullptr) MultiplyBias(scaled_bias_, inv, &scaled_bias_);
  }
  tile_size_ = winograd_int8_tile_size(oh, ow, threads);
  // The gain depends on the edge just chosen, so it has to follow the tile selection and match the
  // transform below. A multiplier of 0.01 becomes 0.0025 at edge 4. The bias does not take this
  // factor.
  const float gain = tile_size_ == 6 ? 1.f / 576 : 0.25f;
  for (float& s : channel_scales_) s = s * gain;
  workspace_bytes_ = winograd_int8_workspace_bytes(ic, oc, ih, iw, oh, ow, pads[0], pads[1],
                                                   pads[2], pads[3], tile_size_, threads);

  packed_weights_.Resize({1, 1, 1, winograd_int8_weights_size(oc, ic, tile_size_)});
  int16_t* packed = packed_weights_.mutable_data<int16_t>();
  // Clears what an earlier shape may have left in the buffer, so that channels added as padding
  // count as 0.
  std::fill(packed, packed + packed_weights_.numel(), int16_t{0});
  const size_t work = static_cast<size_t>(oc) * ic * tile_size_ * tile_size_;
  // The 6x6 transform works in int32 and the 4x4 one in int16, hence a scratch buffer of its own
  // type in each branch.
  if (tile_size_ == 6) {
    std::vector<int32_t> scratch(work);
    winograd_trans_weights_int8_6x6(packed, param.filter->data<int8_t>(), ic, oc, scratch.data());
  } else {
    std::vector<int16_t> scratch(work);
    winograd_trans_weights_int8_4x4(packed, param.filter->data<int8_t>(), ic, oc, scratch.data());
  }
}

template <PrecisionType Out>
void WinogradConv<PrecisionType::kInt8, Out>::Run() {
  using T = Int8ConvOut<Out>;
  const operators::ConvParam& param = Param();
  DeviceInfo::Global().ReserveWorkspace(workspace_bytes_);
  const ConvExtents e = ConvExtentsOf(param);
  // The scaled copy exists exactly when the param has a bias, so the param's pointer decides.
  const float* bias = param.bias != nullptr ? scaled_bias_.data<float>() : nullptr;
  T* out = param.output->mutable_data<T>();
  const auto conv = tile_size_ == 6 ? winograd_conv_f4x3_int8<T> : winograd_conv_f2x3_int8<T>;
  conv(param.x->data<int8_t>(), out, e.num, e.oc, e.oh, e.ow, e.ic, e.ih, e.iw,
       packed_weights_.data<int16_t>(), bias, channel_scales_.data(), MakeConvGeometry(param),
       &context()->GetArmContext());
}

// The member templates are defined in this source file, so other sources can link only against the
// output precisions instantiated here.
template class WinogradConv<PrecisionType::kInt8, PrecisionType::kFloat>;
template class WinogradConv<PrecisionType::kInt8, PrecisionType::kInt8>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

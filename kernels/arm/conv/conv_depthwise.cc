#include "kernels/arm/conv/conv_depthwise.h"

#include "backends/arm/math/depthwise/dw_fp32.h"
#include "core/context.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "kernels/arm/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

using FloatDepthwiseConv = DepthwiseConv<PrecisionType::kFloat, PrecisionType::kFloat>;

void FloatDepthwiseConv::PrepareForRun() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  this->EnsureArmContext();
  ReInitWhenNeeded();
}

void FloatDepthwiseConv::ReInitWhenNeeded() {
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  // The paddings are shared with the operator and decide the layout too.
  if (x_dims == cached_input_dims_ && *param.paddings == cached_paddings_) return;
  const DDim& f_dims = param.filter->dims();
  const int64_t kw = f_dims[3];
  if (kw == 3) {
    dw_routine_ = conv_depthwise_3x3_fp32;
  } else if (kw == 5) {
    dw_routine_ = conv_depthwise_5x5_fp32;
  } else {
    LOG(FATAL) << "this type dw conv not impl: " << kw;
  }
  const int k = static_cast<int>(kw);
  weights_packed_ =
      !conv_depthwise_fp32_raw_weights(k, MakeConvGeometry(param), static_cast<int>(x_dims[3]));
  if (weights_packed_) {
    const int oc = static_cast<int>(f_dims[0]);
    packed_weights_.Resize({(oc + 3) / 4 * 4, 1, f_dims[2], kw});
    repack_dw_filter_oc_blocks(param.filter->data<float>(), packed_weights_.mutable_data<float>(),
                               oc, k * k);
  }
  cached_input_dims_ = x_dims;
  cached_paddings_ = *param.paddings;
}

void FloatDepthwiseConv::Run() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  const operators::ConvParam& param = Param();
  const DDim& x = param.x->dims();
  const DDim& o = param.output->dims();
  const float* weights =
      weights_packed_ ? packed_weights_.data<float>() : param.filter->data<float>();
  const float* bias = param.bias != nullptr ? param.bias->data<float>() : nullptr;
  float* out = param.output->mutable_data<float>();
  dw_routine_(param.x->data<float>(), out, static_cast<int>(x[0]), static_cast<int>(o[1]),
              static_cast<int>(o[2]), static_cast<int>(o[3]), static_cast<int>(x[1]),
              static_cast<int>(x[2]), static_cast<int>(x[3]), weights, bias,
              MakeConvGeometry(param), &this->context_->GetArmContext(), nullptr);
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

/*
 * Runs a convolution as matrix products, for float and for int8 input. PrepareForRun calls
 * ReInitWhenNeeded, which reads the shapes through GemmShapeOf, picks the 1x1 or the im2col route,
 * sizes the workspace and decides between packed and raw filter. Run acts on those stored results,
 * so after an input shape change ReInitWhenNeeded has to come first, with the output dims already
 * updated. The int8 kernel also folds the quantization scales into one multiplier per channel in
 * PrepareForRun, as they do not depend on the shape.
 */
#include "kernels/arm/conv/conv_gemmlike.h"

#include <vector>

#include "backends/arm/math/conv/conv_gemm.h"
#include "backends/arm/math/conv/conv_gemm_int8.h"
#include "backends/arm/math/conv/weight_pack.h"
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

using FloatGemmLikeConv = GemmLikeConv<PrecisionType::kFloat, PrecisionType::kFloat>;

namespace {

// The shape facts both precisions re-derive when the input changes.
struct GemmShape {
  bool use_1x1;
  int m;
  int64_t n;
  int64_t k;  // im2col rows
};

// Needs filter and output dims of rank 4 and four paddings. m is the output channels per group, n
// the output pixels and k the filter values behind one output pixel.
GemmShape GemmShapeOf(const operators::ConvParam& param) {
  const DDim& x_dims = param.x->dims();
  const DDim& f_dims = param.filter->dims();
  const DDim& o_dims = param.output->dims();
  const std::vector<int32_t>& pads = *param.paddings;
  GemmShape s;
  // The chained comparisons hold only when all four pads are 0. Groups do not matter here, so a
  // grouped 1x1 filter takes the direct route too.
  s.use_1x1 = f_dims[2] == 1 && f_dims[3] == 1 && param.strides[0] == 1 &&
              param.strides[1] == 1 && pads[0] == pads[1] && pads[2] == pads[3] &&
              pads[2] == 0 && pads[0] == pads[2];
  s.m = static_cast<int>(o_dims[1]) / param.groups;
  s.n = o_dims[2] * o_dims[3];
  // The product is formed before the division: ic = 8, groups = 2 and a 3x3 filter give 3 * 8 * 3
  // / 2 = 36 rows.
  s.k = f_dims[3] * x_dims[1] * f_dims[2] / param.groups;
  return s;
}

}  // namespace

void FloatGemmLikeConv::PrepareForRun() {
  const operators::ConvParam& param = Param();
  // sgemv, sgemm_prepack and their epilogues fuse these.
  CheckConvWriterActivation(param.activation_param, "gemm_like");
  ReInitWhenNeeded();
}

// The input dims are the whole cache key, so the filter, strides and paddings are taken as
// constant between calls. The cached dims are stored last, once everything derived from them is in
// place.
void FloatGemmLikeConv::ReInitWhenNeeded() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  if (x_dims == cached_input_dims_) return;
  const GemmShape shape = GemmShapeOf(param);
  const int m = shape.m;
  const int64_t n = shape.n;
  use_1x1_gemm_ = shape.use_1x1;
  if (!use_1x1_gemm_) {
    // The im2col columns: k = ic / groups * kh * kw rows of n floats.
    workspace_bytes_ = 4 * n * shape.k;
  }
  // Packing takes the filter and the groups but no input dims, so one packed copy serves later
  // shapes. With 8 output channels and one group, a 1x1 output (n = 1) stays on the raw filter, a
  // following 7x7 output (n = 49) packs, and 14x14 after that keeps the same copy.
  if (m >= 2 && n >= 2 && !weights_packed_) {
    if (param.filter->precision() == PrecisionType::kFP16) {
      LOG(FATAL) << "FP16 conv must open ENABLE_ARM_FP16";
    }
    trans_gemm_weights<float>(*param.filter, &packed_weights_, param.groups,
                              &context()->GetArmContext());
    weights_packed_ = true;
  } else if (n == 1 || m == 1) {
    // Run must hand over the raw filter for these shapes; clearing the flag also makes the next
    // larger shape pack again.
    weights_packed_ = false;
  }
  cached_input_dims_ = x_dims;
}

void FloatGemmLikeConv::Run() {
  const operators::ConvParam& param = Param();
  DeviceInfo::Global().ReserveWorkspace(workspace_bytes_);
  const DDim& x_dims = param.x->dims();
  const DDim& o_dims = param.output->dims();
  const float* weights =
      weights_packed_ ? packed_weights_.data<float>() : param.filter->data<float>();
  const float* bias = param.bias != nullptr ? param.bias->data<float>() : nullptr;
  float* out = param.output->mutable_data<float>();
  // Both routines share one signature, which lets a single call serve either route.
  const auto conv = use_1x1_gemm_ ? conv1x1s1_gemm : conv_im2col_gemm;
  conv(param.x->data<float>(), out, static_cast<int>(x_dims[0]), static_cast<int>(o_dims[1]),
       static_cast<int>(o_dims[2]), static_cast<int>(o_dims[3]), static_cast<int>(x_dims[1]),
       static_cast<int>(x_dims[2]), static_cast<int>(x_dims[3]), weights, bias,
       MakeConvGeometry(param), &context()->GetArmContext());
}

template <PrecisionType Out>
void GemmLikeConv<PrecisionType::kInt8, Out>::PrepareForRun() {
  operators::ConvParam& param = Param();
  // gemv_int8 and gemm_prepack_int8 fuse these.
  CheckConvWriterActivation(param.activation_param, "gemm_like");
  ReInitWhenNeeded();
  const int oc = static_cast<int>(param.filter->dims()[0]);
  channel_scales_ = RepeatFilterScales(param.weight_scale, oc,
                                       "weights scale size must equal to filter size");
  if (Out == PrecisionType::kFloat) {
    // Float output needs no output scale, so bias and activation stay as they are and Run passes
    // the raw bias.
    for (float& s : channel_scales_) s = s * param.input_scale;
    return;
  }
  // A filter scale of 0.02, input scale 0.5 and output scale 0.1 give 0.02 * 0.5 * 10 = 0.1.
  for (float& s : channel_scales_) s = s * param.input_scale * (1.f / param.output_scale);
  if (param.bias != nullptr) {
    DivideBias(*param.bias, param.output_scale, &scaled_bias_);
    use_scaled_bias_ = true;
  }
  // This changes the kernel's param in place, so it belongs here and not in ReInitWhenNeeded,
  // where each new shape would divide again.
  DivideActivationByOutputScale(&param.activation_param, param.output_scale);
}

template <PrecisionType Out>
void GemmLikeConv<PrecisionType::kInt8, Out>::ReInitWhenNeeded() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  if (x_dims == cached_input_dims_) return;
  const GemmShape shape = GemmShapeOf(param);
  use_1x1_gemm_ = shape.use_1x1;
  if (!use_1x1_gemm_) workspace_bytes_ = conv_im2col_int8_workspace_bytes(shape.n, shape.k);
  if (shape.m >= 2 && shape.n >= 2 && !weights_packed_) {
    trans_gemm_weights<int8_t>(*param.filter, &packed_weights_, param.groups,
                               &context()->GetArmContext());
    weights_packed_ = true;
  } else if (shape.n == 1 || shape.m == 1) {
    weights_packed_ = false;
  }
  cached_input_dims_ = x_dims;
}

template <PrecisionType Out>
void GemmLikeConv<PrecisionType::kInt8, Out>::Run() {
  using T = Int8ConvOut<Out>;
  const operators::ConvParam& param = Param();
  DeviceInfo::Global().ReserveWorkspace(workspace_bytes_);
  const ConvExtents e = ConvExtentsOf(param);
  const int8_t* weights =
      weights_packed_ ? packed_weights_.data<int8_t>() : param.filter->data<int8_t>();
  const float* bias = param.bias != nullptr ? param.bias->data<float>() : nullptr;
  if (use_scaled_bias_) bias = scaled_bias_.data<float>();
  T* out = param.output->mutable_data<T>();
  const auto conv = use_1x1_gemm_ ? conv1x1s1_gemm_int8<T> : conv_im2col_gemm_int8<T>;
  conv(param.x->data<int8_t>(), out, e.num, e.oc, e.oh, e.ow, e.ic, e.ih, e.iw, weights, bias,
       MakeConvGeometry(param), &context()->GetArmContext(), channel_scales_.data());
}

template class GemmLikeConv<PrecisionType::kInt8, PrecisionType::kFloat>;
template class GemmLikeConv<PrecisionType::kInt8, PrecisionType::kInt8>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

#include "kernels/arm/conv/conv_gemmlike.h"

#include <vector>

#include "backends/arm/math/conv/conv_gemm.h"
#include "backends/arm/math/conv/weight_pack.h"
#include "core/device_info.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "kernels/arm/conv_compute.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/conv.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

using FloatGemmLikeConv = GemmLikeConv<PrecisionType::kFloat, PrecisionType::kFloat>;

void FloatGemmLikeConv::PrepareForRun() {
  const operators::ConvParam& param = Param();
  // sgemv, sgemm_prepack and their epilogues fuse these.
  CheckConvWriterActivation(param.activation_param, "gemm_like");
  ReInitWhenNeeded();
}

void FloatGemmLikeConv::ReInitWhenNeeded() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  if (x_dims == cached_input_dims_) return;
  const DDim& f_dims = param.filter->dims();
  const DDim& o_dims = param.output->dims();
  const int ic = static_cast<int>(x_dims[1]);
  const int kh = static_cast<int>(f_dims[2]);
  const int kw = static_cast<int>(f_dims[3]);
  const int oc = static_cast<int>(o_dims[1]);
  const int64_t n = o_dims[2] * o_dims[3];
  const int m = oc / param.groups;
  const std::vector<int32_t>& pads = *param.paddings;

  use_1x1_gemm_ = kh == 1 && kw == 1 && param.strides[0] == 1 && param.strides[1] == 1 &&
                  pads[0] == pads[1] && pads[2] == pads[3] && pads[2] == 0 && pads[0] == pads[2];
  if (!use_1x1_gemm_) {
    // The im2col columns: k = ic / groups * kh * kw rows of n floats.
    workspace_bytes_ = 4 * n * (static_cast<int64_t>(kw) * ic * kh / param.groups);
  }
  if (m >= 2 && n >= 2 && !weights_packed_) {
    if (param.filter->precision() == PrecisionType::kFP16) {
      LOG(FATAL) << "FP16 conv must open ENABLE_ARM_FP16";
    }
    trans_gemm_weights<float>(*param.filter, &packed_weights_, param.groups,
                              &context()->GetArmContext());
    weights_packed_ = true;
  } else if (n == 1 || m == 1) {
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
  const auto conv = use_1x1_gemm_ ? conv1x1s1_gemm : conv_im2col_gemm;
  conv(param.x->data<float>(), out, static_cast<int>(x_dims[0]), static_cast<int>(o_dims[1]),
       static_cast<int>(o_dims[2]), static_cast<int>(o_dims[3]), static_cast<int>(x_dims[1]),
       static_cast<int>(x_dims[2]), static_cast<int>(x_dims[3]), weights, bias,
       MakeConvGeometry(param), &context()->GetArmContext());
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

#include "kernels/arm/fc_compute.h"

#include "backends/arm/math/gemm/fc_epilogue.h"
#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/gemm/sgemv.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/dense.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

FusedActivation FcActivation(const std::string& activation_type, float alpha) {
  FusedActivation act;
  if (activation_type == "relu") {
    act.has_active = true;
    act.active_type = ActivationType::kRelu;
  } else if (activation_type == "relu6") {
    act.has_active = true;
    act.active_type = ActivationType::kRelu6;
    act.relu_clipped_coef = alpha;
  } else {
    CHECK(activation_type.empty())
        << "fc fuses relu and relu6 only, not \"" << activation_type << "\"";
  }
  return act;
}

void fc_trans_weights(const TensorZent& tin, int n, TensorZent* tout) {
  CHECK_EQ(tin.dims().size(), 2) << "fc weights size must = 2";
  const int k = static_cast<int>(tin.dims()[0]);
  const int64_t ld = tin.dims()[1];
  tout->Resize({n, k});
  const float* src = tin.data<float>();
  float* dst = tout->mutable_data<float>();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < k; ++j) dst[static_cast<int64_t>(i) * k + j] = src[j * ld + i];
  }
}

bool check_fc_use_gemm(int m, const std::vector<float>& scale, bool has_bias) {
  CHECK_GT(scale.size(), 0) << "Int8 FC param must has weight_scale";
  return m >= 2 && scale.size() == 1 && !has_bias;
}

std::vector<float> fc_dequant_scales(const std::vector<float>& weight_scale, float input_scale,
                                     float output_scale, bool int8_output, int count, int n) {
  CHECK_GT(weight_scale.size(), 0) << "Int8 FC param must has weight_scale";
  const bool single = weight_scale.size() == 1;
  CHECK(single || weight_scale.size() == static_cast<size_t>(n))
      << "fc needs one weight scale or one per output column (" << n << "), got "
      << weight_scale.size();
  CHECK(single || count == n) << "per-column weight scales need the GEMV path";
  const float inv_output = 1.f / output_scale;
  std::vector<float> scales(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    scales[i] = (single ? weight_scale[0] : weight_scale[i]) * input_scale;
    if (int8_output) scales[i] *= inv_output;
  }
  return scales;
}

template <PrecisionType PIn, PrecisionType POut>
void FcCompute<PIn, POut>::PrepareForRun() {
  ReInitWhenNeeded();
}

template <PrecisionType PIn, PrecisionType POut>
void FcCompute<PIn, POut>::ReInitWhenNeeded() {
  const operators::FcParam& param = this->Param();
  const DDim& x_dims = param.input->dims();
  if (DDimEquals(x_dims, cached_input_dims_)) return;
  cached_input_dims_ = x_dims;
  const DDim& w_dims = param.w->dims();
  CHECK_GE(x_dims.size(), 2UL);
  CHECK_EQ(w_dims.size(), 2UL);
  CHECK_GE(param.output->dims().size(), 2UL);
  CheckHolds<float>(param.w, "fc W");

  const int rank = static_cast<int>(x_dims.size());
  const int c =
      param.op_type == "matmul" || param.op_type == "matmul_v2" ? rank - 1 : param.in_num_col_dims;
  m_ = static_cast<int>(x_dims.Slice(0, c).Product());
  k_ = static_cast<int>(x_dims.Slice(c, rank).Product());
  CHECK_EQ(k_, w_dims[0]);
  ldw_ = static_cast<int>(w_dims[1]);
  if (param.padding_weights) {
    CHECK_GE(w_dims[1], 4) << "fc with padding_weights needs the 4 padding columns";
    n_ = ldw_ - 4;
  } else {
    n_ = ldw_;
  }

  use_gemm_ = m_ > 1;
  if (!use_gemm_ && !weights_transposed_) {
    weights_transposed_ = true;
    fc_trans_weights(*param.w, n_, &transposed_weights_);
  }
}

template <>
void FcCompute<PrecisionType::kFloat, PrecisionType::kFloat>::Run() {
  const operators::FcParam& param = Param();
  ARMContext& ctx = context()->GetArmContext();
  const FusedActivation act = FcActivation(param.activation_type, param.alpha);
  const float* bias = nullptr;
  if (param.bias != nullptr) {
    CHECK_EQ(param.bias->numel(), n_);
    CheckHolds<float>(param.bias, "fc Bias");
    bias = param.bias->data<float>();
  }
  float* out = param.output->mutable_data<float>();
  CheckHolds<float>(param.input, "fc Input");
  const float* x = param.input->data<float>();

  if (use_gemm_) {
    // The activation goes with the bias when there is one.
    sgemm(false, false, m_, n_, k_, 1.f, x, k_, param.w->data<float>(), ldw_, 0.f, out, n_, nullptr,
          false, bias != nullptr ? FusedActivation() : act, &ctx);
    if (bias != nullptr) fill_bias_fc(out, bias, m_, n_, &act);
    return;
  }
  const float* wt = transposed_weights_.data<float>();
  for (int i = 0; i < m_; ++i) {
    sgemv(wt, x + static_cast<int64_t>(i) * k_, out + static_cast<int64_t>(i) * n_, false, n_, k_,
          bias != nullptr, bias, 0.f, act, &ctx);
  }
}

template class FcCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(fc_compute) {
  const KernelBindingType t = ArmTensor();
  RegisterArmKernel<FcCompute<PrecisionType::kFloat, PrecisionType::kFloat>>("fc", "def",
                                                                             {t, t, t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

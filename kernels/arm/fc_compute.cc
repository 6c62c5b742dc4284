/*
 * Computes a fully connected layer for float and int8 operands, as one matrix product over all
 * rows or as one matrix-vector product per row. ReInitWhenNeeded fixes the extents and the path,
 * then prepares what that path reads: transposed weights for GEMV, a dense copy of padded weights
 * for the int8 GEMM, and the int8 multipliers and bias. Run reads this state without recomputing
 * it, so PrepareForRun or ReInitWhenNeeded must come first and again after the input dims change.
 * The float form has its own Run specialisation, while both int8 forms share the generic one.
 */
#include "kernels/arm/fc_compute.h"

#include <algorithm>

#include "backends/arm/math/gemm/fc_epilogue.h"
#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/gemm/sgemv.h"
#include "backends/arm/math/int8/gemm_s8.h"
#include "backends/arm/math/int8/gemv_arm_int8.h"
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
    // Any other name stops here, so an activation that cannot be fused is not silently dropped.
    CHECK(activation_type.empty())
        << "fc fuses relu and relu6 only, not \"" << activation_type << "\"";
  }
  return act;
}

// Element (j, i) of the source lands at (i, j). The source is stepped by its full row width ld, so
// trailing padding columns are skipped: with ld = 12 and n = 8, output row 1 starts with src[1],
// src[13], src[25].
template <typename T>
void fc_trans_weights(const TensorZent& tin, int n, TensorZent* tout) {
  CHECK_EQ(tin.dims().size(), 2) << "fc weights size must = 2";
  const int k = static_cast<int>(tin.dims()[0]);
  const int64_t ld = tin.dims()[1];
  tout->Resize({n, k});
  const T* src = tin.data<T>();
  T* dst = tout->mutable_data<T>();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < k; ++j) dst[static_cast<int64_t>(i) * k + j] = src[j * ld + i];
  }
}
template void fc_trans_weights<float>(const TensorZent&, int, TensorZent*);
template void fc_trans_weights<int8_t>(const TensorZent&, int, TensorZent*);

// The GEMM path gets one multiplier per row, which cannot express a scale per output column, so
// several weight scales force GEMV. For example, 4 rows with one scale and no bias take the GEMM,
// while 4 rows with 8 scales do not. An empty scale list is fatal even for a single row.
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
  // On the GEMM path count is the number of rows, so indexing per-column scales with it would pair
  // them with the wrong axis.
  CHECK(single || count == n) << "per-column weight scales need the GEMV path";
  const float inv_output = 1.f / output_scale;
  std::vector<float> scales(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    // With weight scale 0.02, input scale 0.5 and output scale 0.1, a float output gets 0.01 and
    // an int8 output gets 0.01 * 10 = 0.1.
    scales[i] = (single ? weight_scale[0] : weight_scale[i]) * input_scale;
    if (int8_output) scales[i] *= inv_output;
  }
  return scales;
}

template <PrecisionType PIn, PrecisionType POut>
void FcCompute<PIn, POut>::PrepareForRun() {
  ReInitWhenNeeded();
}

// The order matters: extents first, then the path, then the data that path needs. The multiplier
// count depends on both the extents and the path.
template <PrecisionType PIn, PrecisionType POut>
void FcCompute<PIn, POut>::ReInitWhenNeeded() {
  const operators::FcParam& param = this->Param();
  const DDim& x_dims = param.input->dims();
  // Unchanged dims keep everything below as it is, including the multipliers and the scaled bias.
  if (DDimEquals(x_dims, cached_input_dims_)) return;
  cached_input_dims_ = x_dims;
  const DDim& w_dims = param.w->dims();
  CHECK_GE(x_dims.size(), 2UL);
  CHECK_EQ(w_dims.size(), 2UL);
  CHECK_GE(param.output->dims().size(), 2UL);
  CheckHolds<WeightT>(param.w, "fc W");

  const int rank = static_cast<int>(x_dims.size());
  // An input of {2, 3, 4} with in_num_col_dims 1 gives m = 2 and k = 12; the matmul forms split
  // before the last dimension and give m = 6 and k = 4.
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

  if (!kInt8In) {
    use_gemm_ = m_ > 1;
  } else {
    // A bias counts against the GEMM only for an int8 output. A float output can still have it
    // added after the product.
    use_gemm_ = check_fc_use_gemm(m_, param.weight_scale, kInt8Out && param.bias != nullptr);
  }
  // The transpose is kept across later changes of the input dims, because n_ and k_ must match W's
  // own dims and do not vary with the number of rows. A kernel that first ran as GEMM makes it
  // when a single-row input arrives.
  if (!use_gemm_ && !weights_transposed_) {
    weights_transposed_ = true;
    fc_trans_weights<WeightT>(*param.w, n_, &transposed_weights_);
  }
  if (kInt8In) RebuildInt8Scales();
}

// Must run after m_, n_, ldw_ and use_gemm_ are set, since it sizes its buffers from them.
template <PrecisionType PIn, PrecisionType POut>
void FcCompute<PIn, POut>::RebuildInt8Scales() {
  const operators::FcParam& param = this->Param();
  // gemm_s8 reads W densely: without its padding columns, copied once.
  if (use_gemm_ && param.padding_weights && !dense_weights_made_) {
    dense_weights_made_ = true;
    dense_weights_.Resize({k_, n_});
    const int8_t* src = param.w->data<int8_t>();
    int8_t* dst = dense_weights_.mutable_data<int8_t>();
    for (int64_t q = 0; q < k_; ++q) {
      // Each row keeps its first n_ values and drops the last four, so rows are n_ apart in the
      // copy instead of ldw_.
      std::copy(src + q * ldw_, src + q * ldw_ + n_, dst + q * n_);
    }
  }
  // On the GEMM path all m_ multipliers are equal, because that path is taken only with a single
  // weight scale.
  dequant_scales_ = fc_dequant_scales(param.weight_scale, param.input_scale, param.output_scale,
                                      kInt8Out, use_gemm_ ? m_ : n_, n_);
  use_scaled_bias_ = kInt8Out && param.bias != nullptr;
  if (use_scaled_bias_) {
    CHECK_EQ(param.bias->numel(), n_);
    CheckHolds<float>(param.bias, "fc Bias");
    const float inv_output = 1.f / param.output_scale;
    scaled_bias_.Resize({n_});
    const float* b = param.bias->data<float>();
    float* sb = scaled_bias_.mutable_data<float>();
    // The multipliers already bring the product to output units, so the bias has to be in them
    // too: a bias of 1.5 with output scale 0.05 becomes 30.
    for (int j = 0; j < n_; ++j) sb[j] = b[j] * inv_output;
  }
}

// Float weights need no dense copy for the GEMM, because sgemm takes the row stride ldw_ and steps
// over the padding columns itself.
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
    // The activation must follow the bias. With relu, a product of -1 and a bias of 3 should give
    // 2, but clipping the product first would give 3.
    if (bias != nullptr) fill_bias_fc(out, bias, m_, n_, &act);
    return;
  }
  const float* wt = transposed_weights_.data<float>();
  // The offsets are widened to 64 bits before multiplying, so a large batch does not overflow int.
  for (int i = 0; i < m_; ++i) {
    sgemv(wt, x + static_cast<int64_t>(i) * k_, out + static_cast<int64_t>(i) * n_, false, n_, k_,
          bias != nullptr, bias, 0.f, act, &ctx);
  }
}

// The int8 forms.
template <PrecisionType PIn, PrecisionType POut>
void FcCompute<PIn, POut>::Run() {
  const operators::FcParam& param = this->Param();
  ARMContext& ctx = this->context()->GetArmContext();
  // The clip value is rescaled below for an int8 output: alpha 6 with output scale 0.05 clips at
  // 120.
  FusedActivation act = FcActivation(param.activation_type, param.alpha);
  // An int8 output is computed in output units.
  if (kInt8Out) act.relu_clipped_coef = param.alpha / param.output_scale;
  const float* bias = nullptr;
  if (param.bias != nullptr) {
    CHECK_EQ(param.bias->numel(), n_);
    CheckHolds<float>(param.bias, "fc Bias");
    bias = use_scaled_bias_ ? scaled_bias_.data<float>() : param.bias->data<float>();
  }
  OutT* out = param.output->template mutable_data<OutT>();
  CheckHolds<int8_t>(param.input, "fc Input");
  const int8_t* x = param.input->data<int8_t>();
  const float* scales = dequant_scales_.data();

  if (use_gemm_) {
    // The dense copy exists only with padding_weights; otherwise W has no padding and is read in
    // place. gemm_s8 takes no row stride, so padded weights passed directly would be read
    // misaligned.
    const int8_t* w = dense_weights_made_ ? dense_weights_.data<int8_t>() : param.w->data<int8_t>();
    if (kInt8Out) {
      // The path choice already sends an int8 output with a bias to GEMV, so this fires only if a
      // bias was attached after the extents were last computed.
      CHECK(!param.bias) << "fc int8 kernel with int8 output using gemm kernel must not have bias";
    }
    // The activation goes with the bias when there is one.
    gemm_s8<OutT>(false, false, m_, n_, k_, x, w, out, nullptr, false, scales,
                  bias != nullptr ? FusedActivation() : act, &ctx);
    // A compile-time branch, so the float bias step is not instantiated for an int8 output buffer.
    if constexpr (!kInt8Out) {
      if (bias != nullptr) fill_bias_fc(out, bias, m_, n_, &act);
    }
    return;
  }
  const int8_t* wt = transposed_weights_.data<int8_t>();
  for (int i = 0; i < m_; ++i) {
    gemv_int8<OutT>(wt, x + static_cast<int64_t>(i) * k_, out + static_cast<int64_t>(i) * n_, false,
                    n_, k_, scales, bias != nullptr, bias, act, &ctx);
  }
}

// The member definitions live in this source file and the header declares these instantiations
// extern, so another precision pair needs a line in both places.
template class FcCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
template class FcCompute<PrecisionType::kInt8, PrecisionType::kInt8>;
template class FcCompute<PrecisionType::kInt8, PrecisionType::kFloat>;

// Both int8 kernels bind a float tensor for the bias; they differ in the last binding, the output
// type.
MORVIK_REGISTER_KERNELS(fc_compute) {
  const KernelBindingType t = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<FcCompute<PrecisionType::kFloat, PrecisionType::kFloat>>("fc", "def",
                                                                             {t, t, t, t, t});
  RegisterArmKernel<FcCompute<PrecisionType::kInt8, PrecisionType::kInt8>>("fc", "int8out",
                                                                           {i8, t, i8, i8});
  RegisterArmKernel<FcCompute<PrecisionType::kInt8, PrecisionType::kFloat>>("fc", "fp32out",
                                                                            {i8, t, i8, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

// ARM kernel of "fc": Out = act(In x W + Bias), In folded into an m x k
// matrix at in_num_col_dims (at its last dimension for the "matmul" forms),
// W {k, n} (n + 4 columns, the last four unused, with padding_weights), Bias
// n values or none, act "relu", "relu6" (clip alpha) or none ("").
//
// Several input rows run as one GEMM reading W in place; a single row runs as
// a GEMV on the transposed weights {n, k}, made once the first time that path
// is taken. Extents are recomputed whenever the input dims change.
//
// The int8 forms (int8 input and W, float or int8 output) take the GEMM
// only for several rows, a single weight scale and (int8 output) no bias;
// otherwise one GEMV per row. Their multipliers, and for an int8 output the
// bias divided by the output scale, are rebuilt with the extents; an int8
// output clips relu6 at alpha / output scale. The GEMM reads a copy of W
// without the padding columns when padding_weights.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "core/kernel.h"
#include "core/tensor.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct FcParam;
}  // namespace operators
namespace kernels {
namespace arm {

// The activation fc fuses: none for "", relu, or relu6 clipped at alpha;
// another name is fatal.
FusedActivation FcActivation(const std::string& activation_type, float alpha);

// tout {n, k} = the first n columns of tin {k, ld}, transposed; float or
// int8 elements.
template <typename T = float>
void fc_trans_weights(const TensorZent& tin, int n, TensorZent* tout);

// The int8 forms' choice: one GEMM when m >= 2, the weights have a single
// scale and (for an int8 output with a bias) there is no bias. Fatal for no
// weight scale.
bool check_fc_use_gemm(int m, const std::vector<float>& scale, bool has_bias);

// The int8 forms' dequantisation multipliers, `count` of them (m on the GEMM
// path, n on the GEMV path): weight scale x input scale, times 1 / output
// scale for an int8 output. The weight scales are one value, or n: one per
// output column; any other count is fatal.
std::vector<float> fc_dequant_scales(const std::vector<float>& weight_scale, float input_scale,
                                     float output_scale, bool int8_output, int count, int n);

template <PrecisionType PIn, PrecisionType POut>
class FcCompute : public ArmKernel<operators::FcParam, PIn> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  bool use_gemm() const { return use_gemm_; }
  int m() const { return m_; }
  int n() const { return n_; }
  int k() const { return k_; }
  bool weights_transposed() const { return weights_transposed_; }
  const TensorZent& transposed_weights() const { return transposed_weights_; }
  const std::vector<float>& dequant_scales() const { return dequant_scales_; }

 private:
  static constexpr bool kInt8In = PIn == PrecisionType::kInt8;
  static constexpr bool kInt8Out = POut == PrecisionType::kInt8;
  using WeightT = typename std::conditional<kInt8In, int8_t, float>::type;
  using OutT = typename std::conditional<kInt8Out, int8_t, float>::type;

  // The int8 forms' multipliers and scaled bias for the current extents
  // and path.
  void RebuildInt8Scales();

  DDim cached_input_dims_;
  // W transposed to {n_, k_}, for the GEMV path.
  TensorZent transposed_weights_;
  // int8 output: the bias times 1 / output scale.
  TensorZent scaled_bias_;
  // int8 GEMM with padding_weights: W {k_, n_} without the padding columns.
  TensorZent dense_weights_;
  std::vector<float> dequant_scales_;
  bool weights_transposed_{false};
  bool use_scaled_bias_{false};
  bool dense_weights_made_{false};
  bool use_gemm_{true};
  int m_{0};
  int n_{0};
  int k_{0};
  // Row stride of W: n_, or n_ + 4 with padding_weights.
  int ldw_{0};
};

template <>
void FcCompute<PrecisionType::kFloat, PrecisionType::kFloat>::Run();
extern template class FcCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
extern template class FcCompute<PrecisionType::kInt8, PrecisionType::kInt8>;
extern template class FcCompute<PrecisionType::kInt8, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

// ARM kernel of "fc": Out = act(In x W + Bias), In folded into an m x k
// matrix at in_num_col_dims (at its last dimension for the "matmul" forms),
// W {k, n} (n + 4 columns, the last four unused, with padding_weights), Bias
// n values or none, act "relu", "relu6" (clip alpha) or none ("").
//
// Several input rows run as one GEMM reading W in place; a single row runs as
// a GEMV on the transposed weights {n, k}, made once the first time that path
// is taken. Extents are recomputed whenever the input dims change.
#pragma once

#include <string>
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

// tout {n, k} = the first n columns of tin {k, ld}, transposed.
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

 private:
  DDim cached_input_dims_;
  // W transposed to {n_, k_}, for the GEMV path.
  TensorZent transposed_weights_;
  bool weights_transposed_{false};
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

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

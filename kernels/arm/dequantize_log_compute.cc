/*
 * Decodes int8 codes into floats by table lookup, one element at a time, after checking the
 * operands, because the loop indexes Dict with no bound test of its own.
 */
#include "kernels/arm/dequantize_log_compute.h"

#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/quantize.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T>
void DequantizeLogCompute<T>::Run() {
  operators::QuantizeLogParam& p = this->Param();
  CheckHolds<T>(p.X, "dequantize_log X");
  CheckHolds<float>(p.Dict, "dequantize_log Dict");
  CHECK_GE(p.Dict->numel(), 128) << "dequantize_log: Dict " << p.Dict->dims()
                                 << " holds fewer than the 128 entries the codes index";
  CHECK(p.Out->dims() == p.X->dims())
      << "dequantize_log: Out " << p.Out->dims() << " is not X " << p.X->dims();
  float* out = p.Out->mutable_data<float>();
  const T* codes = p.X->template data<T>();
  const float* dict = p.Dict->data<float>();
  const int64_t n = p.X->numel();
  for (int64_t i = 0; i < n; ++i) {
    // An int8 code lies between -128 and 127, so both branches stay within entries 0 to 127: code
    // 127 reads dict[127], -1 gives -dict[127] and -128 gives -dict[0].
    const int q = codes[i];
    out[i] = q >= 0 ? dict[q] : -dict[q + 128];
  }
}

template class DequantizeLogCompute<int8_t>;

MORVIK_REGISTER_KERNELS(dequantize_log_compute) {
  RegisterArmKernel<DequantizeLogCompute<int8_t>>(
      "dequantize_log", "def", {ArmTensor(PrecisionType::kInt8), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

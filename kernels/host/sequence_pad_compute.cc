#include "kernels/host/sequence_pad_compute.h"

#include <cstdint>
#include <vector>

#include "backends/host/math/sequence_padding.h"
#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void SequencePadCompute<T>::Run() {
  operators::SequencePadParam& param = this->Param();
  const TensorZent* x = param.X;
  CHECK(!x->lod().empty()) << "Input X should have lod data.";
  CHECK(!x->dims().empty()) << "sequence_pad: X has rank 0";
  CheckLoD(x->lod(), x->dims()[0], LoDRows::kExact, "X");
  CheckHolds<T>(x, "sequence_pad X");
  CheckHolds<T>(param.PadValue, "sequence_pad PadValue");
  HostContext& ctx = this->context()->GetHostContext();
  zent::host::math::SequencePaddingFunctor<T>()(ctx, *x, param.Out, *param.PadValue,
                                          param.padded_length, 0, false, 0);
  const std::vector<uint64_t>& offsets = x->lod()[0];
  const int64_t seqs = static_cast<int64_t>(offsets.size()) - 1;
  CHECK_EQ(param.Length->numel(), seqs)
      << "sequence_pad: Length " << param.Length->dims() << " is not one value per sequence";
  int64_t* length = param.Length->mutable_data<int64_t>();
  for (int64_t i = 0; i < seqs; ++i) {
    length[i] = static_cast<int64_t>(offsets[i + 1] - offsets[i]);
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sequence_pad_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::SequencePadCompute;
  constexpr DataLayoutType kNCHW = DataLayoutType::kNCHW;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, kNCHW);
  RegisterHostKernel<SequencePadCompute<float>>("sequence_pad", "def", {f32, f32, f32, i64});
  RegisterHostKernel<SequencePadCompute<int32_t>>("sequence_pad", "int32", {i32, i32, i32, i64});
  RegisterHostKernel<SequencePadCompute<int64_t>>("sequence_pad", "int64", {i64, i64, i64, i64});
}

}  // namespace zent
}  // namespace morvik

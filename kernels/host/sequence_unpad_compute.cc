#include "kernels/host/sequence_unpad_compute.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "backends/host/math/sequence_padding.h"
#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void SequenceUnpadCompute<T>::Run() {
  operators::SequenceUnpadParam& param = this->Param();
  const TensorZent* x = param.X;
  const DDim& x_dims = x->dims();
  CHECK_GE(x_dims.size(), 2u) << "sequence_unpad: X must have rank 2 or more";
  CHECK_LE(x_dims[1], int64_t{std::numeric_limits<int>::max()})
      << "sequence_unpad: padded length " << x_dims[1];
  // One length per slot of X, each within the slot.
  const std::vector<int64_t> lengths = operators::ReadAllInt64Values(param.Length, "Length");
  CHECK_EQ(static_cast<int64_t>(lengths.size()), x_dims[0])
      << "sequence_unpad: Length holds " << lengths.size() << " values for " << x_dims[0]
      << " sequences";
  std::vector<uint64_t> offsets = {0};
  for (int64_t len : lengths) {
    CHECK(len >= 0 && len <= x_dims[1])
        << "sequence_unpad: length " << len << " outside [0, " << x_dims[1] << "]";
    offsets.push_back(offsets.back() + static_cast<uint64_t>(len));
  }
  std::vector<int64_t> out_dims = {static_cast<int64_t>(offsets.back())};
  if (x_dims.size() == 2) {
    out_dims.push_back(1);
  } else {
    for (size_t i = 2; i < x_dims.size(); ++i) out_dims.push_back(x_dims[i]);
  }
  CheckHolds<T>(x, "sequence_unpad X");
  TensorZent* out = param.Out;
  out->Resize(out_dims);
  out->set_lod({offsets});
  out->template mutable_data<T>();
  HostContext& ctx = this->context()->GetHostContext();
  zent::host::math::SequenceUnpaddingFunctor<T>()(ctx, *x, out, static_cast<int>(x_dims[1]), 0, false,
                                            0);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sequence_unpad_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::SequenceUnpadCompute;
  constexpr DataLayoutType kAny = DataLayoutType::kAny;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, kAny);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, kAny);
  RegisterHostKernel<SequenceUnpadCompute<float>>("sequence_unpad", "float32", {f32, i64, f32});
  RegisterHostKernel<SequenceUnpadCompute<int64_t>>("sequence_unpad", "int64", {i64, i64, i64});
}

}  // namespace zent
}  // namespace morvik

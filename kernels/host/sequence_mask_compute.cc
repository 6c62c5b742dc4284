#include "kernels/host/sequence_mask_compute.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

template <typename T>
int32_t ToInt32(T v) {
  if constexpr (std::is_same<T, float>::value) {
    return arm_semantics::CvtTruncS32(v);
  } else {
    return arm_semantics::SaturateNarrow<int32_t>(v);
  }
}

template <typename T, typename Y>
void FillMask(const T* x, int64_t count, int32_t maxlen, Y* y) {
  for (int64_t i = 0; i < count; ++i) {
    for (int32_t j = 0; j < maxlen; ++j) {
      y[i * maxlen + j] = x[i] > static_cast<T>(j) ? Y(1) : Y(0);
    }
  }
}

}  // namespace

template <typename T>
void SequenceMaskCompute<T>::Run() {
  operators::SequenceMaskParam& param = this->Param();
  const TensorZent* x = param.X;
  CheckHolds<T>(x, "sequence_mask X");
  const int64_t count = x->numel();
  const T* in = x->template data<T>();
  int32_t maxlen = param.maxlen;
  if (param.MaxLenTensor != nullptr) {
    const int32_t max_len = operators::ReadFirstInt32(param.MaxLenTensor, "MaxLenTensor");
    CHECK_GT(max_len, 0)
        << "Input(MaxLenTensor)'s value should be greater than 0. But received maxlen: "
        << max_len;
    maxlen = max_len;
  }
  if (maxlen < 0) {
    maxlen = count == 0 ? 0 : ToInt32(*std::max_element(in, in + count));
    maxlen = std::max(maxlen, 0);
  }
  CHECK(maxlen == 0 || count <= std::numeric_limits<int64_t>::max() / maxlen)
      << "sequence_mask: the mask of " << count << " x " << maxlen << " elements is too large";
  std::vector<int64_t> dims = x->dims().Vectorize();
  dims.push_back(maxlen);
  TensorZent* y = param.Y;
  y->Resize(dims);
  y->set_lod(x->lod());
  switch (param.out_dtype) {
    case 2:
      return FillMask(in, count, maxlen, y->mutable_data<int32_t>());
    case 3:
      return FillMask(in, count, maxlen, y->mutable_data<int64_t>());
    case 5:
      return FillMask(in, count, maxlen, y->mutable_data<float>());
    default:
      LOG(FATAL) << "unsupported out data type: " << param.out_dtype;
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sequence_mask_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::SequenceMaskCompute;
  constexpr DataLayoutType kNCHW = DataLayoutType::kNCHW;
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, kNCHW);
  const KernelBindingType any = HostTensor(PrecisionType::kAny, kNCHW);
  RegisterHostKernel<SequenceMaskCompute<float>>(
      "sequence_mask", "def", {HostTensor(PrecisionType::kFloat, kNCHW), i32, any});
  RegisterHostKernel<SequenceMaskCompute<int32_t>>("sequence_mask", "int32", {i32, i32, any});
  RegisterHostKernel<SequenceMaskCompute<int64_t>>(
      "sequence_mask", "int64", {HostTensor(PrecisionType::kInt64, kNCHW), i32, any});
}

}  // namespace zent
}  // namespace morvik

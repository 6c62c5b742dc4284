/*
 * Copies a box out of a tensor, with the box's size given by Out's shape and its corner by a list
 * of offsets. CropCompute and CropTensorCompute differ in where the offsets come from and in how
 * Out's shape is completed; both end in CropBox, which validates the box and passes it to the
 * slice routine.
 */
#include "kernels/host/crop_compute.h"

#include <cstdint>
#include <limits>

#include "backends/host/math/slice.h"
#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// Turns offsets and extents into half-open ranges per axis: Out [2, 3] with offsets {1, 2} in X
// [4, 6] becomes [1, 3) and [2, 5).
template <typename T>
void CropBox(const TensorZent& x, const std::vector<int>& offsets, TensorZent* out) {
  CheckHolds<T>(&x, "crop X");
  const DDim& x_dims = x.dims();
  const DDim& out_dims = out->dims();
  CHECK_EQ(x_dims.size(), out_dims.size()) << "crop: X and Out differ in rank";
  CHECK_LE(offsets.size(), x_dims.size()) << "crop: more offsets than the rank of X";
  std::vector<int> axes, starts, ends;
  for (size_t i = 0; i < out_dims.size(); ++i) {
    CHECK_GE(out_dims[i], 0) << "crop: negative extent of Out on axis " << i;
    if (i < offsets.size()) {
      // The sum is formed in 64 bits so that a large offset cannot wrap around and slip past the
      // check; the end must also fit the int that the slice takes.
      const int64_t end = static_cast<int64_t>(offsets[i]) + out_dims[i];
      CHECK(offsets[i] >= 0 && end <= x_dims[i] && end <= std::numeric_limits<int>::max())
          << "crop: the box [" << offsets[i] << ", " << end << ") of axis " << i
          << " lies outside X's extent " << x_dims[i];
      axes.push_back(static_cast<int>(i));
      starts.push_back(offsets[i]);
      ends.push_back(static_cast<int>(end));
    } else {
      // Axes beyond the offset list are not passed to the slice, so they are copied whole and the
      // extents must agree.
      CHECK_EQ(out_dims[i], x_dims[i]) << "crop: Out and X differ on uncropped axis " << i;
    }
  }
  // Out gets its buffer even when it is empty; only the copy is skipped.
  T* dst = out->mutable_data<T>();
  if (out->numel() == 0) return;
  zent::host::math::slice<T>(x.data<T>(), x_dims.Vectorize(), axes, starts, ends, dst);
}

template <typename T, PrecisionType PType>
void CropCompute<T, PType>::Run() {
  auto& param = this->Param();
  // An Offsets tensor takes precedence over the attribute.
  const std::vector<int> offsets =
      param.Offsets != nullptr ? operators::ReadAllInt32Values(param.Offsets, "crop Offsets")
                               : param.offsets;
  CropBox<T>(*param.X, offsets, param.Out);
}

template <typename T, PrecisionType PType>
void CropTensorCompute<T, PType>::Run() {
  auto& param = this->Param();
  std::vector<int64_t> out_dims = param.Out->dims().Vectorize();
  const DDim& x_dims = param.X->dims();
  CHECK_EQ(x_dims.size(), out_dims.size()) << "crop: X and Out differ in rank";
  for (size_t i = 0; i < out_dims.size(); ++i) {
    // An extent of -1 takes X's whole axis, which leaves room only for offset 0: extent 6 with
    // offset 2 would end at 8 and fail in CropBox.
    if (out_dims[i] == -1) out_dims[i] = x_dims[i];
  }
  param.Out->Resize(out_dims);
  std::vector<int> offsets;
  if (param.Offsets != nullptr) {
    offsets = operators::ReadAllInt32Values(param.Offsets, "crop_tensor Offsets");
  } else if (param.OffsetsTensor != nullptr) {
    // Each tensor supplies one offset, and its position in the list is the axis.
    for (const TensorZent& t : *param.OffsetsTensor) {
      offsets.push_back(operators::ReadFirstInt32(&t, "crop_tensor OffsetsTensor"));
    }
  } else {
    offsets = param.offsets;
  }
  CropBox<T>(*param.X, offsets, param.Out);
}

template class CropCompute<float, PrecisionType::kFloat>;
template class CropCompute<int32_t, PrecisionType::kInt32>;
template class CropTensorCompute<float, PrecisionType::kFloat>;
// T decides the element type copied, so this variant moves int32 data although its precision
// argument is kFloat.
template class CropTensorCompute<int32_t, PrecisionType::kFloat>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(crop_compute) {
  using kernels::host::CropCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  // Both kernels share the alias "def" and differ in precision; the offsets are bound as int32 in
  // either case.
  RegisterHostKernel<CropCompute<float, PrecisionType::kFloat>>("crop", "def", {f, i32, i32, f});
  RegisterHostKernel<CropCompute<int32_t, PrecisionType::kInt32>>("crop", "def",
                                                                  {i32, i32, i32, i32});
}

}  // namespace zent
}  // namespace morvik

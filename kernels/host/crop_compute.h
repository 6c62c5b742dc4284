// "crop" and "crop_tensor" on the host: copy out of X the box that starts
// at a per-axis offset and has Out's shape (crop_tensor first replaces a -1
// extent of Out by X's). Axes beyond the offsets are copied whole.
//
// The box is checked before the copy: X and Out of equal rank, no more
// offsets than the rank, 0 <= offset and offset + Out extent <= X extent on
// cropped axes, equal extents elsewhere, no negative Out extent. X must hold
// its elements as T (float, or int32 for crop's kInt32 row and crop_tensor's
// "int32_precision").
#pragma once

#include <vector>

#include "core/tensor.h"
#include "kernels/host/host_kernel.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// Checks the box of `offsets` and Out's dims inside X, then copies it.
template <typename T>
void CropBox(const TensorZent& x, const std::vector<int>& offsets, TensorZent* out);

template <typename T, PrecisionType PType>
class CropCompute : public HostKernel<operators::CropParam, PType, DataLayoutType::kAny> {
 public:
  void Run() override;
};

template <typename T, PrecisionType PType>
class CropTensorCompute
    : public HostKernel<operators::CropTensorParam, PType, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

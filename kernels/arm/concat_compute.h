// ARM kernel of "concat" for float, int32, int64 and bool tensors: the
// inputs, all of one precision (inputs without data or elements are not
// consulted), are joined along the axis (the AxisTensor's first value when
// bound; negative counts from the end) into the output, whose dims the
// operator set.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kernel.h"
#include "core/tensor.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ConcatParam;
}  // namespace operators
namespace kernels {
namespace arm {

// Suffix products of the extents: element i is the product of extents i to
// rank - 1, element 0 the element count.
std::vector<int64_t> stride_numel(const DDim& dims);

// Joins the inputs along `axis` (in [0, rank)): for every block of the
// extents before the axis, each input's block is copied in turn.
template <typename T>
void concat_func(const std::vector<TensorZent*>& inputs, int axis, TensorZent* output);

// concat_func, or along axis 0 for fewer than 10 inputs one contiguous copy
// per input.
template <typename T>
void ConcatFunc(std::vector<TensorZent*> inputs, int axis, TensorZent* output);

class ConcatCompute
    : public ArmKernel<operators::ConcatParam, PrecisionType::kAny> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

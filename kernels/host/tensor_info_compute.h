// Host kernels that describe a tensor or a tensor array: shape (the extents
// as int32, truncated), is_empty (one bool: no elements) and
// lod_array_length (one int64: the number of tensors). One unit registers
// the three op types.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tensor_info.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class ShapeCompute : public HostKernel<operators::ShapeParam> {
 public:
  void Run() override;
};

class IsEmptyCompute : public HostKernel<operators::IsEmptyParam> {
 public:
  void Run() override;
};

class LoDArrayLengthCompute : public HostKernel<operators::LoDArrayLengthParam> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

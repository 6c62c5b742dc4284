// "strided_slice" on the host: the strided box of Input, with the bounds and
// strides from the attributes, from lists of one-element tensors or from
// single tensors, all read at run time (int64 values saturated to the int32
// range). The output extents follow StridedSliceOutDims on the run-time
// bounds; a negative stride gathers the mirrored range and reverses it.
//
// One class over the element type T (float "def", int32 "def_int32", int64
// "def_int64"), all under (kHost, kFloat, kNCHW). Input must hold its
// elements as T; tensors of 2^31 elements or more are refused.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType PType = PrecisionType::kFloat>
class StridedSliceCompute
    : public HostKernel<operators::StridedSliceParam, PType, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

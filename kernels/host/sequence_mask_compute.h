// sequence_mask on the host: Y[i, j] = X[i] > j, of the type out_dtype names
// (X of the element type T by alias).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class SequenceMaskCompute
    : public HostKernel<operators::SequenceMaskParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

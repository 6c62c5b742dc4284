// "top_k" and "top_k_v2" on the host: the k largest values, in descending
// order, and their positions (int64). top_k selects along the last axis by
// host::math::topk_func; top_k_v2 gathers each line along its axis into a
// row and selects it by the same procedure, so both give the same order of
// equal values. k is checked against the extent before selecting (fatal).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class TopkCompute
    : public HostKernel<operators::TopkParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

class TopkV2Compute
    : public HostKernel<operators::TopkParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

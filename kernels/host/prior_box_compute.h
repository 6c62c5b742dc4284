// Host kernel of "prior_box": the prior boxes and variances of a feature
// map (backends/host/math/prior_box.h, prior-box mode), computed when the
// dims of Input or Image change and copied out on every run.
#pragma once

#include <vector>

#include "core/tensor.h"
#include "kernels/host/host_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, TargetType TType, PrecisionType PType>
class PriorBoxCompute : public HostKernel<operators::PriorBoxParam, PType, DataLayoutType::kNCHW> {
 public:
  void ReInitWhenNeeded() override;
  void Run() override;

 private:
  TensorZent boxes_;
  TensorZent variances_;
  std::vector<int64_t> input_dims_;
  std::vector<int64_t> image_dims_;
};

extern template class PriorBoxCompute<float, TargetType::kHost, PrecisionType::kFloat>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

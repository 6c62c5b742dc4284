// The padding kernels on the host: pad2d over the height and width of an
// NCHW or NHWC tensor (constant, reflect, edge), with its own index loops,
// and pad3d over depth, height and width of an NCDHW or NDHWC tensor
// (constant, reflect, replicate, circular), which checks the request and
// hands the work to host::math::pad3d_*_func. Both read Pad2dParam.
#pragma once

#include <string>
#include <vector>

#include "kernels/host/host_kernel.h"
#include "operators/params/pad.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class Pad2dCompute
    : public HostKernel<operators::Pad2dParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

class Pad3dCompute
    : public HostKernel<operators::Pad2dParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;

 private:
  // Rewritten at the start of every run.
  int mode_{0};
  std::vector<int> pad_h_{0, 0};
  std::vector<int> pad_w_{0, 0};
  std::vector<int> pad_d_{0, 0};
  float pad_value_{0.f};
  std::string data_format_;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

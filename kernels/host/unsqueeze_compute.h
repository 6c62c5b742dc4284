// "unsqueeze" and "unsqueeze2" on the host: the output shares or copies the
// input (see reshape_compute.h) and keeps its inferred dims; its LoD is the
// input's.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/op_params.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class UnsqueezeCompute : public HostKernel<operators::UnsqueezeParam> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

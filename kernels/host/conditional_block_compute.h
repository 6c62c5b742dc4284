// Host kernel of "conditional_block": runs the sub-block's program, built
// once before the first launch over the operator's scope, once per launch
// when the block is due: by the condition's first byte in scalar mode,
// otherwise when every input tensor holds memory and has a rank.
#pragma once

#include <memory>

#include "core/program.h"
#include "kernels/host/host_kernel.h"
#include "operators/params/control_flow.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class ConditionalBlockCompute : public HostKernel<operators::ConditionalBlockParam> {
 public:
  void PrepareForRun() override;
  void Run() override;

 private:
  std::unique_ptr<RuntimeProgram> program_;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

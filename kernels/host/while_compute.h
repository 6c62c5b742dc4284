// Host kernel of "while": runs the body block's program, built once before
// the first launch over the operator's scope, while the condition holds.
// The condition must be one bool element at every pass, or the loop is
// fatal; so is a pass that leaves all that the condition depends on
// (LoopState) as the previous pass did, unless the body draws random
// numbers (LoopProgress).
// GetCondData, the condition's truth value, is shared with
// conditional_block.
#pragma once

#include <memory>
#include <string>

#include "core/program.h"
#include "kernels/host/host_kernel.h"
#include "kernels/host/loop_progress.h"
#include "operators/params/control_flow.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// Whether the first byte of the condition is non-zero. Fatal when the
// condition holds no element or no data; false, with a line logged, on a
// target other than host, x86 and ARM.
bool GetCondData(const TensorZent* cond);

// Whether an operator of block `block_idx`, or of a block that one of them
// runs ("sub_block"), names the variable in an input or output.
bool BlockNamesVariable(const fbs::ProgramDescView& program, int block_idx,
                        const std::string& name);

class WhileCompute : public HostKernel<operators::WhileParam> {
 public:
  void PrepareForRun() override;
  void Run() override;

 private:
  std::unique_ptr<RuntimeProgram> program_;
  bool body_names_cond_{false};
  bool checks_progress_{false};
  LoopProgress progress_;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

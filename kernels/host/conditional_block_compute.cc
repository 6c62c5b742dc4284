/*
 * Prepares the sub-block's program and launches it only when its condition is met; Run uses
 * program_ without a null check, so PrepareForRun has to come first.
 */
#include "kernels/host/conditional_block_compute.h"

#include <vector>

#include "kernels/host/while_compute.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void ConditionalBlockCompute::PrepareForRun() {
  const operators::ConditionalBlockParam& param = Param();
  // A repeated preparation keeps the program already built.
  if (program_ != nullptr) return;
  program_.reset(new RuntimeProgram(param.program_desc, param.exec_scope, param.block_idx, false));
}

void ConditionalBlockCompute::Run() {
  const operators::ConditionalBlockParam& param = Param();
  // Outside scalar mode an empty input list leaves this true, so the block runs; one unusable
  // tensor is enough to skip it.
  bool due = true;
  if (param.is_scalar_condition) {
    due = GetCondData(param.cond);
  } else {
    for (const TensorZent* t : operators::InputTensors(param)) {
      if (t == nullptr || !t->IsInitialized() || t->dims().empty()) {
        due = false;
        break;
      }
    }
  }
  if (due) program_->Run();
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(conditional_block_compute) {
  kernels::host::RegisterHostKernel<kernels::host::ConditionalBlockCompute>("conditional_block",
                                                                            "def", {});
}

}  // namespace zent
}  // namespace morvik

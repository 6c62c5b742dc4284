// ARM kernel of "gru": a GRU over the LoD sequences of Input [R, 3F]
// (projected inputs, one LoD level ending at the rows). The rows are
// reordered into time-step batches (backends/arm/math/recurrent/
// sequence2batch.h), Bias is added, the GRU step runs once per batch from
// the previous batch's hidden rows (the ordered H0 rows, or none, for the
// first) and Hidden takes the states back in sequence order. BatchGate
// (activated gates) and BatchHidden carry the batch LoD; BatchResetHiddenPrev
// holds r * h in batch order. H0, when given, is [sequences, F].
#pragma once

#include "core/context.h"
#include "kernels/arm/arm_kernel.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// The float recurrence of the gru kernels.
void GRUComputeRun(const operators::GRUParam& param, ARMContext* ctx);

template <PrecisionType P>
class GRUCompute : public ArmKernel<operators::GRUParam, P> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

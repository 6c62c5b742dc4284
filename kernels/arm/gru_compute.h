// ARM kernel of "gru": a GRU over the LoD sequences of Input [R, 3F]
// (projected inputs, one LoD level ending at the rows). The rows are
// reordered into time-step batches (backends/arm/math/recurrent/
// sequence2batch.h), Bias is added, the GRU step runs once per batch from
// the previous batch's hidden rows (the ordered H0 rows, or none, for the
// first) and Hidden takes the states back in sequence order. BatchGate
// (activated gates) and BatchHidden carry the batch LoD; BatchResetHiddenPrev
// holds r * h in batch order. H0, when given, is [sequences, F]. The kInt8
// kernel takes an int8 Weight with one scale per column (enable_int8 and
// bit_length from the int8 block) and quantises the hidden states of every
// product afresh.
#pragma once

#include "core/context.h"
#include "kernels/arm/arm_kernel.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// The recurrence of the gru kernels, with int8 weights when is_int8.
void GRUComputeRun(const operators::GRUParam& param, ARMContext* ctx, bool is_int8);

template <PrecisionType P>
class GRUCompute : public ArmKernel<operators::GRUParam, P> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

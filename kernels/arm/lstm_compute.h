// ARM kernel of "lstm": an LSTM over the LoD sequences of Input [R, 4F]
// (projected inputs, chunks [candidate, input, forget, output], one LoD
// level ending at the rows) with Weight [F, 4F] and Bias 4F values, or 7F
// with the peephole weights after them. The rows are reordered into
// time-step batches; per batch the previous hidden rows (the ordered H0
// rows, or none, first) times Weight are added to the gates by sgemm and
// the LSTM step of backends/arm/math/recurrent/lstm_cell.h runs; Hidden and
// Cell take the states back in sequence order. BatchGate keeps the
// activated gates with the batch LoD, BatchCellPreAct a_cell(c') in batch
// order. H0 and C0, when given, are [sequences, F]. The kInt8 kernel takes
// an int8 Weight with one scale per column and quantises the hidden rows of
// every batch (the ordered H0 rows first) afresh.
#pragma once

#include "core/context.h"
#include "kernels/arm/arm_kernel.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// The recurrence of the lstm kernels, with int8 weights when is_int8.
void LSTMComputeRun(const operators::LstmParam& param, ARMContext* ctx, bool is_int8);

template <PrecisionType P>
class LstmCompute : public ArmKernel<operators::LstmParam, P> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

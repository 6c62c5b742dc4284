/*
 * Runs an LSTM one time step at a time over sequences that may differ in length. seq_to_batch
 * regroups the input rows by step into BatchGate, and the loop feeds the hidden and cell rows of
 * one step into the next through prev_hidden and prev_cell, which point into batch-ordered
 * buffers. batch_to_seq finally puts both states back in sequence order. The float and int8
 * kernels share this path and differ in the operand checks and the hidden-to-gate product.
 */
#include "kernels/arm/lstm_compute.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/recurrent/cell_helpers.h"
#include "backends/arm/math/recurrent/lstm_cell.h"
#include "backends/arm/math/recurrent/sequence2batch.h"
#include "core/kernel_registry.h"
#include "kernels/arm/recurrent_operands.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

void LSTMComputeRun(const operators::LstmParam& param, ARMContext* ctx, bool is_int8) {
  if (is_int8) CheckInt8Recurrence(param, param.Weight, "lstm");
  const int64_t frame = CheckSequenceOperands(param.Weight, param.Input, 4, "lstm", is_int8);
  const int64_t rows = param.Input->dims()[0];
  const int64_t bias_count = (param.use_peepholes ? 7 : 4) * frame;
  const float* bias = OptionalFloats(param.Bias, bias_count, "lstm Bias", "gate and peephole");
  CHECK(bias != nullptr) << "lstm: no Bias";
  const int f = static_cast<int>(frame);
  const int width = 4 * f;

  for (TensorZent* out : {param.Hidden, param.Cell, param.BatchCellPreAct}) {
    out->Resize({rows, frame});
    float* data = out->mutable_data<float>();
    std::fill(data, data + out->numel(), 0.f);
  }
  TensorZent* batch_gate = param.BatchGate;
  math::seq_to_batch(*param.Input, batch_gate, true, param.is_reverse);
  // Only the first 4F values of Bias are added here; the peephole weights behind them go to the
  // cell step through buf.
  math::add_bias_rowwise(batch_gate, param.Bias, 0, width);
  const LoD& batch_lod = batch_gate->lod();
  const std::vector<uint64_t>& order = batch_lod[2];

  math::LstmCellBuffers buf;
  if (param.use_peepholes) {
    buf.check_i = bias + 4 * frame;
    buf.check_f = bias + 5 * frame;
    buf.check_o = bias + 6 * frame;
  }
  TensorZent ordered_c0, ordered_h0;
  const float* prev_cell = nullptr;
  if (param.C0 != nullptr) {
    // The initial rows come one per sequence, while the batches follow order, so they are
    // rearranged before the first step uses them.
    OrderInitialRows(param.C0, order, frame, "lstm C0", &ordered_c0);
    prev_cell = ordered_c0.data<float>();
  }
  const float* prev_hidden = nullptr;
  if (param.H0 != nullptr) {
    OrderInitialRows(param.H0, order, frame, "lstm H0", &ordered_h0);
    prev_hidden = ordered_h0.data<float>();
  }

  TensorZent batch_hidden, batch_cell;
  for (TensorZent* t : {&batch_hidden, &batch_cell}) {
    t->Resize({rows, frame});
    float* data = t->mutable_data<float>();
    std::fill(data, data + t->numel(), 0.f);
  }
  float* gate = batch_gate->mutable_data<float>();
  float* hidden = batch_hidden.mutable_data<float>();
  float* cell = batch_cell.mutable_data<float>();
  float* cell_act = param.BatchCellPreAct->mutable_data<float>();
  const float* weight = is_int8 ? nullptr : param.Weight->data<float>();
  const int8_t* weight_int8 = is_int8 ? param.Weight->data<int8_t>() : nullptr;
  const std::vector<uint64_t>& starts = batch_lod[0];
  // Starts of {0, 3, 5, 6} give steps of 3, 2 and 1 rows; with F = 2 the second step's gates begin
  // at gate + 24 and its cells at cell + 6. Row i of a step is paired with row i of the step
  // before, so the batch order must keep a sequence at the same position and the count must not
  // grow.
  for (size_t n = 0; n + 1 < starts.size(); ++n) {
    const int64_t first = static_cast<int64_t>(starts[n]);
    const int count = static_cast<int>(starts[n + 1] - starts[n]);
    float* gate_t = gate + first * width;
    // Without H0 the first step adds no product, which equals a hidden state of zeros.
    if (prev_hidden != nullptr && is_int8) {
      math::add_int8_hidden_product(prev_hidden, count, f, weight_int8, width,
                                    param.weight_scale.data(), param.bit_length, true, gate_t,
                                    width, ctx);
    } else if (prev_hidden != nullptr && count > 0 && f > 0) {
      sgemm(false, false, count, width, f, 1.f, prev_hidden, f, weight, width, 1.f, gate_t, width,
            nullptr, false, FusedActivation(), ctx);
    }
    buf.gate = gate_t;
    buf.prev_cell = prev_cell;
    buf.cell = cell + first * frame;
    buf.cell_act = cell_act + first * frame;
    buf.output = hidden + first * frame;
    math::lstm_cell_step(buf, f, count, param.candidate_activation, param.gate_activation,
                         param.cell_activation, ctx->threads(), 0.f);
    // Both pointers stay valid because batch_hidden and batch_cell are not resized inside the
    // loop.
    prev_cell = buf.cell;
    prev_hidden = buf.output;
  }
  // The batch LoD is the only record of the reordering handed to batch_to_seq, so it is set first.
  batch_hidden.set_lod(batch_lod);
  math::batch_to_seq(batch_hidden, param.Hidden);
  batch_cell.set_lod(batch_lod);
  math::batch_to_seq(batch_cell, param.Cell);
}

template <PrecisionType P>
void LstmCompute<P>::Run() {
  LSTMComputeRun(this->Param(), &this->context()->GetArmContext(), P == PrecisionType::kInt8);
}

template class LstmCompute<PrecisionType::kFloat>;
template class LstmCompute<PrecisionType::kInt8>;

MORVIK_REGISTER_KERNELS(lstm_compute) {
  const KernelBindingType t = ArmTensor();
  const KernelBindingType w8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<LstmCompute<PrecisionType::kFloat>>("lstm", "def",
                                                        {t, t, t, t, t, t, t, t, t});
  RegisterArmKernel<LstmCompute<PrecisionType::kInt8>>("lstm", "def",
                                                       {t, w8, t, t, t, t, t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

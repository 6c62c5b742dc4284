/*
 * Runs a GRU over sequences of different lengths by regrouping their rows into one batch per time
 * step. seq_to_batch fills BatchGate and its LoD, which then drives everything else: its level 0
 * bounds the batches and its level 2 orders the H0 rows. Each step reads the hidden rows written
 * by the step before, so the batches must run in order. The float and int8 kernels share this path
 * and differ in the weight pointers, the cell function and an extra check.
 */
#include "kernels/arm/gru_compute.h"

#include <cstdint>
#include <vector>

#include "backends/arm/math/recurrent/gru_cell.h"
#include "backends/arm/math/recurrent/rnn_activation.h"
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

void GRUComputeRun(const operators::GRUParam& param, ARMContext* ctx, bool is_int8) {
  if (is_int8) CheckInt8Recurrence(param, param.weight, "gru");
  const int64_t frame = CheckSequenceOperands(param.weight, param.input, 3, "gru", is_int8);
  const int64_t rows = param.input->dims()[0];
  const float* bias = OptionalFloats(param.bias, 3 * frame, "gru Bias", "gate column");
  const int f = static_cast<int>(frame);

  param.batch_reset_hidden_prev->Resize({rows, frame});
  param.batch_hidden->Resize({rows, frame});
  param.hidden->Resize({rows, frame});
  TensorZent* batch_gate = param.batch_gate;
  math::seq_to_batch(*param.input, batch_gate, true, param.is_reverse);
  // This refers to the LoD that seq_to_batch has just written, so it cannot be read any earlier.
  const LoD& batch_lod = batch_gate->lod();
  float* gate = batch_gate->mutable_data<float>();
  // The bias is added in place, one value per gate column, before any step turns these rows into
  // activated gates.
  if (bias != nullptr) math::add_row_bias(gate, bias, gate, static_cast<int>(rows), 3 * f);

  const std::vector<uint64_t>& order = batch_lod[2];
  // Declared outside the branch because prev points into its storage until the first step has run.
  TensorZent ordered_h0;
  const float* prev = nullptr;
  if (param.h0 != nullptr) {
    OrderInitialRows(param.h0, order, frame, "gru H0", &ordered_h0);
    prev = ordered_h0.data<float>();
  }
  const ActivationType node_act = math::get_gru_act_type(param.activation);
  const ActivationType gate_act = math::get_gru_act_type(param.gate_activation);

  float* reset = param.batch_reset_hidden_prev->mutable_data<float>();
  float* hidden = param.batch_hidden->mutable_data<float>();
  const std::vector<uint64_t>& starts = batch_lod[0];
  math::GruCellBuffers buf;
  if (is_int8) {
    buf.gate_weight_int8 = param.weight->data<int8_t>();
    // Weight holds the F x 2F gate weights followed by the F x F state weights. With F = 4 the
    // state part starts at element 32 of 48.
    buf.state_weight_int8 = buf.gate_weight_int8 + 2 * frame * frame;
  } else {
    buf.gate_weight = param.weight->data<float>();
    buf.state_weight = buf.gate_weight + 2 * frame * frame;
  }
  // Starts {0, 3, 5} give two steps, of 3 rows and then 2. Writing n + 1 < size() keeps an empty
  // list from wrapping round, as size() - 1 would.
  for (size_t n = 0; n + 1 < starts.size(); ++n) {
    const int64_t first = static_cast<int64_t>(starts[n]);
    const int count = static_cast<int>(starts[n + 1] - starts[n]);
    buf.gate = gate + first * 3 * frame;
    buf.reset_output = reset + first * frame;
    buf.output = hidden + first * frame;
    buf.prev_output = prev;
    if (is_int8) {
      math::gru_cell_step_int8(buf, f, count, node_act, gate_act, param.origin_mode,
                               param.weight_scale.data(), param.bit_length, ctx);
    } else {
      math::gru_cell_step(buf, f, count, node_act, gate_act, param.origin_mode, ctx);
    }
    // The next step reads from the first row of this batch, so row i of a step must continue the
    // sequence in row i of the step before. The batch order has to keep that alignment.
    prev = buf.output;
  }
  // batch_to_seq receives only the two tensors, so the LoD describing the reordering must be
  // attached to BatchHidden first.
  param.batch_hidden->set_lod(batch_lod);
  math::batch_to_seq(*param.batch_hidden, param.hidden);
}

template <PrecisionType P>
void GRUCompute<P>::Run() {
  GRUComputeRun(this->Param(), &this->context()->GetArmContext(), P == PrecisionType::kInt8);
}

template class GRUCompute<PrecisionType::kFloat>;
template class GRUCompute<PrecisionType::kInt8>;

MORVIK_REGISTER_KERNELS(gru_compute) {
  const KernelBindingType t = ArmTensor();
  const KernelBindingType w8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<GRUCompute<PrecisionType::kFloat>>("gru", "def", {t, t, t, t, t, t, t, t});
  RegisterArmKernel<GRUCompute<PrecisionType::kInt8>>("gru", "def", {t, t, w8, t, t, t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

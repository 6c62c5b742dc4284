/*
 * Performs a single GRU step on a dense batch, without any LoD. Run checks the operands, sizes the
 * three outputs, loads Gate with the input plus the optional bias, and lets gru_cell_step work
 * from there. Gate is therefore both the working input of the cell and an output, and it must be
 * filled before the call.
 */
#include "kernels/arm/gru_unit_compute.h"

#include <cstdint>
#include <cstring>

#include "backends/arm/math/recurrent/gru_cell.h"
#include "core/kernel_registry.h"
#include "kernels/arm/recurrent_operands.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {
namespace {

// The operator's activation codes: 1 sigmoid, 2 tanh, 3 relu, else identity.
ActivationType UnitActivation(int32_t code) {
  // A code outside 1 to 3, negative ones included, selects the identity and is not rejected.
  switch (code) {
    case 1:
      return ActivationType::kSigmoid;
    case 2:
      return ActivationType::kTanh;
    case 3:
      return ActivationType::kRelu;
    default:
      return ActivationType::kIdentity;
  }
}

}  // namespace

void GRUUnitCompute::Run() {
  const operators::GRUUnitParam& p = Param();
  ARMContext& ctx = context()->GetArmContext();
  CheckHolds<float>(p.hidden_prev, "gru_unit HiddenPrev");
  const DDim& h_dims = p.hidden_prev->dims();
  CHECK_EQ(h_dims.size(), 2UL) << "gru_unit: HiddenPrev must be [rows, frame], not " << h_dims;
  const int64_t batch = h_dims[0];
  const int64_t frame = h_dims[1];
  CheckFrameSize(frame, 3, "gru_unit");
  // The row count is narrowed to int below, so a larger one has to be stopped here.
  CHECK_LE(batch, INT32_MAX) << "gru_unit: too many rows";
  CheckFloatMatrix(p.input, batch, 3 * frame, "gru_unit Input");
  CheckFloatMatrix(p.weight, frame, 3 * frame, "gru_unit Weight");
  const float* bias = OptionalFloats(p.bias, 3 * frame, "gru_unit Bias", "gate column");
  const int b = static_cast<int>(batch);
  const int f = static_cast<int>(frame);
  p.gate->Resize({batch, 3 * frame});
  p.reset_hidden_prev->Resize({batch, frame});
  p.hidden->Resize({batch, frame});
  float* gate = p.gate->mutable_data<float>();
  const float* input = p.input->data<float>();
  // Both branches write to Gate and leave Input unchanged. Without a bias the rows are copied as
  // they are, and the size test skips the memcpy when there is nothing to copy.
  if (bias != nullptr) {
    zent::arm::math::add_row_bias(input, bias, gate, b, 3 * f);
  } else if (batch * frame > 0) {
    std::memcpy(gate, input, sizeof(float) * static_cast<size_t>(batch * 3 * frame));
  }
  zent::arm::math::GruCellBuffers buf;
  buf.gate_weight = p.weight->data<float>();
  // The first 2 * F * F weights belong to the gates and the last F * F to the candidate state.
  // With F = 3 that is 18 and then 9 of the 27 elements.
  buf.state_weight = buf.gate_weight + 2 * frame * frame;
  buf.gate = gate;
  buf.reset_output = p.reset_hidden_prev->mutable_data<float>();
  buf.output = p.hidden->mutable_data<float>();
  buf.prev_output = p.hidden_prev->data<float>();
  // The state activation goes before the gate activation. Both have the same type, so the compiler
  // would not notice a swap.
  zent::arm::math::gru_cell_step(buf, f, b, UnitActivation(p.activation),
                                 UnitActivation(p.gate_activation), p.origin_mode, &ctx);
}

MORVIK_REGISTER_KERNELS(gru_unit_compute) {
  const KernelBindingType t = ArmTensor();
  RegisterArmKernel<GRUUnitCompute>("gru_unit", "def", {t, t, t, t, t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

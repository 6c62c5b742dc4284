// One GRU step over a block of B rows of frame size F. The gate rows hold
// 3F pre-activations, [update u, reset r, candidate c]; on return they hold
// the activated values, reset_output r * h and output the new state h':
//
//   u = g(x_u + h W_u), r = g(x_r + h W_r), c = a(x_c + (r * h) W_c)
//   origin_mode: h' = u * h + (1 - u) * c, else h' = (1 - u) * h + u * c
//
// with h the previous state (zeros when null). The element-wise stages run
// one OpenMP loop over the rows each, 8 floats per vector step (exponential
// clamped to +-88.376, reciprocal estimate with one Newton step), the rest
// of a row with expf and exact division.
#pragma once

#include <cstdint>

#include "api/morvik_activation.h"
#include "core/context.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// Plain pointers, no ownership.
struct GruCellBuffers {
  const float* gate_weight{nullptr};   // F x 2F, the update and reset columns
  const float* state_weight{nullptr};  // F x F, the candidate columns
  float* gate{nullptr};                // B x 3F
  float* reset_output{nullptr};        // B x F
  float* output{nullptr};              // B x F
  const float* prev_output{nullptr};   // B x F, or null for zeros
  const int8_t* gate_weight_int8{nullptr};
  const int8_t* state_weight_int8{nullptr};
};

// out[i][j] = in[i][j] + bias[j] over rows x width; out may be in.
void add_row_bias(const float* in, const float* bias, float* out, int rows, int width);

// u and r activated in place, reset_output = prev_output * r (zeros without
// a previous state). Codes other than identity, relu, sigmoid and tanh leave
// everything untouched.
void gru_gates_activate(ActivationType gate_act, const GruCellBuffers& buf, int frame, int rows);

// c activated in place and output blended from u, the previous state and c;
// the same codes as gru_gates_activate.
void gru_output_blend(ActivationType node_act, bool origin_mode, const GruCellBuffers& buf,
                      int frame, int rows);

// The whole step: the two hidden products (by sgemm, skipped without a
// previous state) around the two element-wise stages.
void gru_cell_step(const GruCellBuffers& buf, int frame, int rows, ActivationType node_act,
                   ActivationType gate_act, bool origin_mode, Context<TargetType::kARM>* ctx);

// The step with the int8 weight blocks: each hidden product runs on the
// states quantised afresh (quantize_rows_dynamic, bit_length), column j of
// the update-and-reset block scaled by weight_scale[j] and column j of the
// candidate block by weight_scale[2F + j] (3F scales, Weight's columns).
void gru_cell_step_int8(const GruCellBuffers& buf, int frame, int rows, ActivationType node_act,
                        ActivationType gate_act, bool origin_mode, const float* weight_scale,
                        int bit_length, Context<TargetType::kARM>* ctx);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

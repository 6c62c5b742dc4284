// The GRU cell of the rnn layer: gate rows of 3F values [reset r, update
// u, candidate c] holding x W_i^T + b_i + h W_h^T (+ b_hr, b_hz) for r and
// u and x W_in^T + b_in for c. With h the previous state (zeros when null):
//
//   r = sigmoid(r), u = sigmoid(u)
//   reset_output = r * (h W_hn^T + b_hn),  c = tanh(c + reset_output)
//   output = u * h + (1 - u) * c
//
// Rows run in turn on the calling thread, the activations at one thread;
// the product h W_hn^T is one sgemm over all rows.
#pragma once

#include "core/context.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// Plain pointers, no ownership.
struct RnnGruCellBuffers {
  const float* state_weight{nullptr};  // W_hn, F x F (row j: output column j)
  const float* reset_bias{nullptr};    // b_hn, F
  float* gate{nullptr};                // B x 3F
  float* reset_output{nullptr};        // B x F
  float* output{nullptr};              // B x F
  const float* prev_output{nullptr};   // B x F, or null
};

void rnn_gru_cell_step(Context<TargetType::kARM>* ctx, const RnnGruCellBuffers& buf, int frame,
                       int rows);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

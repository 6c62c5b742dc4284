/*
 * Runs the rnn layer's GRU step: one product over the whole block, then gates, candidate and
 * output row by row. reset_output first holds the hidden product and is then overwritten with its
 * gated value.
 */
#include "backends/arm/math/recurrent/rnn_gru_cell.h"

#include <algorithm>

#include "backends/arm/math/activation/activation_fp32.h"
#include "backends/arm/math/gemm/sgemm.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void rnn_gru_cell_step(Context<TargetType::kARM>* ctx, const RnnGruCellBuffers& buf, int frame,
                       int rows) {
  if (rows <= 0 || frame <= 0) return;
  const int f = frame;
  if (buf.prev_output != nullptr) {
    // The product depends on the previous state alone, not on r, so it can precede the row loop.
    // The 0.f factor overwrites whatever reset_output held.
    sgemm(false, true, rows, f, f, 1.f, buf.prev_output, f, buf.state_weight, f, 0.f,
          buf.reset_output, f, nullptr, false, FusedActivation(), ctx);
  } else {
    // Zeros rather than a skip, because the loop still adds reset_bias and gates it into the
    // candidate.
    std::fill(buf.reset_output, buf.reset_output + static_cast<size_t>(rows) * f, 0.f);
  }
  float* gate = buf.gate;
  float* reset = buf.reset_output;
  float* out = buf.output;
  const float* prev = buf.prev_output;
  for (int i = 0; i < rows; ++i) {
    float* r = gate;
    float* u = gate + f;
    float* c = gate + 2 * f;
    act_sigmoid(r, r, f, 1);
    act_sigmoid(u, u, f, 1);
    for (int j = 0; j < f; ++j) {
      // The bias is added before gating, so r scales it too, and c must receive the sum before its
      // tanh.
      reset[j] = (buf.reset_bias[j] + reset[j]) * r[j];
      c[j] += reset[j];
    }
    act_tanh(c, c, f, 1);
    for (int j = 0; j < f; ++j) {
      out[j] = prev != nullptr ? u[j] * prev[j] + (1.f - u[j]) * c[j] : (1.f - u[j]) * c[j];
    }
    gate += 3 * f;
    reset += f;
    out += f;
    if (prev != nullptr) prev += f;
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

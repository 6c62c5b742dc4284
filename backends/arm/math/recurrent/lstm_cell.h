// One LSTM step over B rows of frame size F, after the hidden product has
// been added to the gate rows. Gate rows hold 4F values, [candidate,
// input, forget, output]; with c the previous cell (zeros when null) and
// p_i, p_f, p_o the peephole weights (zeros when null):
//
//   c~ = a_cand(x_c~), i = a_gate(x_i + c * p_i), f = a_gate(x_f + c * p_f)
//   c' = c~ * i + c * f (clamped to +-cell_clip when cell_clip > 0)
//   o = a_gate(x_o + c' * p_o), cell_act = a_cell(c'), output = o * cell_act
//
// The gate rows keep the activated values. Rows run in turn on the calling
// thread; each activation runs at `threads` threads. A code other than
// relu, sigmoid(_v2) and tanh(_v2), identity included, is fatal.
#pragma once

#include "api/morvik_activation.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// Plain pointers, no ownership.
struct LstmCellBuffers {
  float* gate{nullptr};               // B x 4F
  const float* prev_cell{nullptr};    // B x F, or null
  float* cell{nullptr};               // B x F
  float* cell_act{nullptr};           // B x F
  float* output{nullptr};             // B x F
  const float* check_i{nullptr};      // F, or null
  const float* check_f{nullptr};      // F, or null
  const float* check_o{nullptr};      // F, or null
};

void lstm_cell_step(const LstmCellBuffers& buf, int frame, int rows, ActivationType candidate_act,
                    ActivationType gate_act, ActivationType cell_act, int threads,
                    float cell_clip);

// The same step over gate rows in the order [input, forget, candidate,
// output] (the rnn layer's weights).
void rnn_lstm_cell_step(const LstmCellBuffers& buf, int frame, int rows,
                        ActivationType candidate_act, ActivationType gate_act,
                        ActivationType cell_act, int threads, float cell_clip);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

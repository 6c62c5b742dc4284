/*
 * Runs an LSTM step row by row, with one routine serving two layouts of the gate row. The public
 * functions differ only in the chunk positions they hand to LstmRows. Within a row the order
 * matters: the input and forget gates read the previous cell, the new cell needs both gates, and
 * the output gate reads the new cell.
 */
#include "backends/arm/math/recurrent/lstm_cell.h"

#include <algorithm>
#include <vector>

#include "backends/arm/math/recurrent/cell_helpers.h"
#include "backends/arm/math/recurrent/rnn_activation.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// Chunk positions (in units of F) of a gate row.
struct GateChunks {
  int candidate, input, forget, output;
};

void LstmRows(const LstmCellBuffers& buf, const GateChunks& at, int frame, int rows,
              ActivationType candidate_act, ActivationType gate_act, ActivationType cell_act,
              int threads, float cell_clip) {
  // One zero frame stands in for absent peepholes and an absent previous cell. A null peephole
  // could not be passed on, because vector_dot would then multiply the gate by the cell instead of
  // adding nothing.
  const std::vector<float> zeros(static_cast<size_t>(std::max(frame, 0)), 0.f);
  const float* z = zeros.data();
  const float* check_i = buf.check_i != nullptr ? buf.check_i : z;
  const float* check_f = buf.check_f != nullptr ? buf.check_f : z;
  const float* check_o = buf.check_o != nullptr ? buf.check_o : z;
  float* gate = buf.gate;
  const float* prev = buf.prev_cell;
  float* cell = buf.cell;
  float* act = buf.cell_act;
  float* out = buf.output;
  for (int i = 0; i < rows; ++i) {
    const float* c = prev != nullptr ? prev : z;
    float* cand = gate + at.candidate * frame;
    float* in_gate = gate + at.input * frame;
    float* forget = gate + at.forget * frame;
    float* out_gate = gate + at.output * frame;
    activation(cand, cand, frame, candidate_act, threads);
    vector_dot(in_gate, in_gate, c, frame, check_i);
    vector_dot(forget, forget, c, frame, check_f);
    activation(in_gate, in_gate, frame, gate_act, threads);
    activation(forget, forget, frame, gate_act, threads);
    // Without a fifth argument vector_dot is a plain product, so cell is overwritten here and the
    // forget term is added next. As c is read again after this write, cell must not share storage
    // with prev_cell.
    vector_dot(cell, cand, in_gate, frame);
    vector_dot(cell, cell, c, frame, forget);
    // Clamping comes before the output peephole and the cell activation, so both see the limited
    // value. With a clip of 3, a cell of 5 becomes 3.
    if (cell_clip > 0.f) {
      for (int j = 0; j < frame; ++j) cell[j] = std::min(std::max(cell[j], -cell_clip), cell_clip);
    }
    vector_dot(out_gate, out_gate, cell, frame, check_o);
    activation(out_gate, out_gate, frame, gate_act, threads);
    activation(cell, act, frame, cell_act, threads);
    vector_dot(out, out_gate, act, frame);
    gate += 4 * frame;
    cell += frame;
    act += frame;
    out += frame;
    // Without a previous cell, prev stays null and each row falls back to the zero frame.
    if (prev != nullptr) prev += frame;
  }
}

}  // namespace

void lstm_cell_step(const LstmCellBuffers& buf, int frame, int rows, ActivationType candidate_act,
                    ActivationType gate_act, ActivationType cell_act, int threads,
                    float cell_clip) {
  LstmRows(buf, {0, 1, 2, 3}, frame, rows, candidate_act, gate_act, cell_act, threads, cell_clip);
}

void rnn_lstm_cell_step(const LstmCellBuffers& buf, int frame, int rows,
                        ActivationType candidate_act, ActivationType gate_act,
                        ActivationType cell_act, int threads, float cell_clip) {
  // The numbers are positions in the order candidate, input, forget, output. With F = 8 the
  // candidate starts at float 16 of the row and the input gate at 0.
  LstmRows(buf, {2, 0, 1, 3}, frame, rows, candidate_act, gate_act, cell_act, threads, cell_clip);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

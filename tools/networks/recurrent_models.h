// Small recurrent models over LoD sequences, written with the model writer
// as a converter writes them (every operator names its ARM float kernel).
// The application feeds x [T, I] with one LoD level; fc projects every row
// to the gate width, then:
//   LstmSequenceModel: lstm with peepholes, outputs "hidden" (col 0) and
//     "cell" (col 1), each [T, F];
//   GruSequenceModel: gru (sigmoid gates, tanh candidate, bias) from the
//     initial states "h0" [sequences, F] (input col 1), output "hidden";
//   GruUnitModel: one gru_unit step from "h_prev" [T, F] (input col 1),
//     output "hidden".
//   LstmInt8SequenceModel: the lstm form without peepholes on its int8
//     kernel (Weight stored as int8 with one scale per column, bit_length
//     8), outputs "hidden" and "cell".
//   GruInt8SequenceModel: the gru form on its int8 kernel (Weight as for
//     the int8 lstm), outputs "hidden", "batch_gate" (whose second LoD
//     level orders the batch rows) and "batch_reset_hidden_prev".
// The weights are deterministic (WeightStream) and handed out with the
// model so tests can recompute it.
//
// RnnModel: one rnn over the fed x [T, N, I] (col 0) from the fed initial
// states h0 (col 1) and, for LSTM, c0 (col 2) [L * D, N, H], with the fed
// int32 lengths "len" [N] (next column) when `lengths`; fetches Out (col
// 0) and the final states (cols 1, 2). With `unbind_columns`, the Out of
// the GRU form is also cut along axis -1 and its first two columns [T, N]
// fetched (cols 2, 3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace networks {

struct RecurrentModel {
  int input_width = 0;  // I
  int frame = 0;        // F
  int gates = 0;        // 4 for lstm, 3 for gru
  std::vector<float> fc_w;    // I x gates * F
  std::vector<float> fc_b;    // gates * F
  std::vector<float> weight;  // F x gates * F
  std::vector<float> bias;    // lstm: 7F (gates, then peepholes); gru: 3F
  std::vector<int8_t> weight_int8;   // int8 form: F x gates * F
  std::vector<float> weight_scale;   // int8 form: one per Weight column
  std::string bytes;          // the model container
};

struct RnnModel {
  bool lstm = true;
  int layers = 1, directions = 1, input_width = 0, hidden = 0;
  bool lengths = false;
  // All weights (W_ih, W_hh per layer and direction), then all biases.
  std::vector<std::vector<float>> weights;
  std::string bytes;
};

struct RnnModelSpec {
  bool lstm = true;
  int layers = 1, directions = 1, input_width = 3, hidden = 4;
  bool lengths = false;
  bool unbind_columns = false;
};

RnnModel MakeRnnModel(const RnnModelSpec& spec, uint64_t seed = 1);

RecurrentModel LstmSequenceModel(int input_width, int frame, uint64_t seed = 1);
RecurrentModel LstmInt8SequenceModel(int input_width, int frame, uint64_t seed = 1);
RecurrentModel GruSequenceModel(int input_width, int frame, uint64_t seed = 1);
RecurrentModel GruInt8SequenceModel(int input_width, int frame, uint64_t seed = 1);
RecurrentModel GruUnitModel(int input_width, int frame, uint64_t seed = 1);

}  // namespace networks
}  // namespace zent
}  // namespace morvik

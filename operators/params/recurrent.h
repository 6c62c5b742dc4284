// Parameter records of the recurrent operators over projected inputs:
// gru_unit (one step), gru and lstm (over LoD sequences), and rnn (stacked
// layers over a padded time-major batch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/morvik_activation.h"
#include "core/tensor.h"
#include "operators/params/int8_block.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// gru_unit: Input [B, 3F] with chunks [update, reset, candidate],
// HiddenPrev [B, F], Weight F x 3F. The activations are integer codes:
// 1 sigmoid, 2 tanh, 3 relu, anything else identity.
struct GRUUnitParam : ParamBase {
  const TensorZent* input{nullptr};
  const TensorZent* hidden_prev{nullptr};
  const TensorZent* weight{nullptr};
  const TensorZent* bias{nullptr};
  TensorZent* gate{nullptr};
  TensorZent* reset_hidden_prev{nullptr};
  TensorZent* hidden{nullptr};
  int32_t gate_activation{1};
  int32_t activation{2};
  bool origin_mode{false};
};

// gru: Input [R, 3F] with one LoD level, optional H0 [sequences, F],
// Weight F x 3F (float, or int8 with the int8 block), optional Bias 3F.
struct GRUParam : Int8ParamBase {
  const TensorZent* input{nullptr};
  const TensorZent* h0{nullptr};
  const TensorZent* weight{nullptr};
  const TensorZent* bias{nullptr};
  TensorZent* batch_gate{nullptr};
  TensorZent* batch_reset_hidden_prev{nullptr};
  TensorZent* batch_hidden{nullptr};
  TensorZent* hidden{nullptr};
  std::string gate_activation{"sigmoid"};
  std::string activation{"tanh"};
  bool is_reverse{false};
  bool origin_mode{false};
};

// lstm: Input [R, 4F] with one LoD level, chunks [candidate, input,
// forget, output]; Weight [F, 4F]; Bias [1, 4F], or [1, 7F] with the
// peephole weights after it; optional H0 and C0 [sequences, F].
struct LstmParam : Int8ParamBase {
  const TensorZent* Input{nullptr};
  const TensorZent* Weight{nullptr};
  const TensorZent* Bias{nullptr};
  TensorZent* Hidden{nullptr};
  TensorZent* Cell{nullptr};
  TensorZent* BatchGate{nullptr};
  TensorZent* BatchCellPreAct{nullptr};
  const TensorZent* H0{nullptr};
  const TensorZent* C0{nullptr};
  bool use_peepholes{false};  // always set by attaching
  bool is_reverse{false};     // always set by attaching
  ActivationType gate_activation{ActivationType::kIdentity};
  ActivationType cell_activation{ActivationType::kIdentity};
  ActivationType candidate_activation{ActivationType::kIdentity};
};

// rnn: L stacked LSTM or GRU layers ("mode"), each of D = 2 directions
// when is_bidirec (else 1), over Input [T, N, I]. WeightList holds the 2LD
// weights, then the 2LD biases; PreState and State hold [L*D, N, H]
// (hidden, and for LSTM cell); Out is [T, N, D*H]. SequenceLength (N int32
// lengths) masks the padded steps. dropout_prob, input_size, seed and
// is_test are read but not used.
struct RnnParam : ParamBase {
  const TensorZent* Input{nullptr};
  std::vector<TensorZent*> PreState;
  std::vector<TensorZent*> WeightList;
  const TensorZent* SequenceLength{nullptr};
  TensorZent* DropoutState{nullptr};
  TensorZent* Reserve{nullptr};
  TensorZent* Out{nullptr};
  std::vector<TensorZent*> State;
  float dropout_prob{0.f};
  bool is_bidirec{false};
  int32_t input_size{10};
  int32_t hidden_size{100};
  int32_t num_layers{1};
  std::string mode{"LSTM"};
  bool is_test{false};  // true unless the model says otherwise
  int32_t seed{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// ARM float kernel of "rnn": L stacked LSTM or GRU layers, each of one or
// two directions, over Input [T, N, I]. Per layer and direction the whole
// input is projected by one product (x W_ih^T + b_ih + b_hh; for GRU
// without b_hn), then the recurrence runs step by step over the N rows from
// that direction's PreState rows. Direction d writes columns [d H, (d+1) H)
// of the layer's output; layer l > 0 reads layer l - 1's output. Final
// states go to State, hidden (and cell) at row block l * D + d.
//
// With SequenceLength, sequence n's steps at times >= len_n are padding:
// their outputs are 0 and the states keep their values, so a backward
// direction starts at time len_n - 1 and State holds every sequence's state
// after its last valid step (a length above T masks nothing). Gate chunks:
// LSTM [input, forget, candidate, output], GRU [reset, update, candidate].
// Dropout and is_test are not used.
#pragma once

#include <cstdint>
#include <vector>

#include "core/context.h"
#include "kernels/arm/arm_kernel.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// Row-major strides of a shape: the last 1, stride[i] = stride[i+1] * dims[i+1].
std::vector<int64_t> dims_strides(const std::vector<int64_t>& dims);

// The weights of one direction of one layer.
struct RnnDirectionWeights {
  const float* w_ih{nullptr};  // G x I_l
  const float* w_hh{nullptr};  // G x H
  const float* b_ih{nullptr};  // G
  const float* b_hh{nullptr};  // G
};

// The directions of every layer from WeightList (all weights, then all
// biases; entry 2k and 2k + 1 for k = l * D + d), direction 0 first.
std::vector<std::vector<RnnDirectionWeights>> build_layer_weights(
    const std::vector<TensorZent*>& weight_list, int num_layers, bool is_bidirec);

// One direction of one layer: the dims, where it reads and writes, and its
// states. `out` is the first of its columns in rows of `out_stride` floats;
// init_c and last_c are null for GRU; lengths is null or N values.
struct RnnLayerArgs {
  int64_t steps{0}, batch{0}, input_width{0}, hidden{0};
  bool lstm{true};
  bool reverse{false};
  const float* input{nullptr};  // [T, N, I_l]
  float* out{nullptr};
  int64_t out_stride{0};
  const float* init_h{nullptr};  // [N, H]
  const float* init_c{nullptr};
  float* last_h{nullptr};  // [N, H]
  float* last_c{nullptr};
  const int32_t* lengths{nullptr};
};

void compute_rnn_layer(ARMContext* ctx, const RnnLayerArgs& args, const RnnDirectionWeights& w,
                       std::vector<float>* gate_scratch);

class RnnCompute : public ArmKernel<operators::RnnParam> {
 public:
  void PrepareForRun() override {}
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

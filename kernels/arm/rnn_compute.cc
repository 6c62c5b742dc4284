/*
 * Runs a stack of LSTM or GRU layers, in one or two directions, over a [steps, batch, width]
 * input. RnnCompute::Run has CheckOperands prove every shape first, since the later pointer
 * arithmetic and int casts rely on it. It then collects the weight pointers and calls
 * compute_rnn_layer once per layer and direction, each layer reading the output of the one before.
 * Within a call the input projection is computed for all steps at once, and the time loop adds the
 * hidden product, steps the cell and applies the sequence-length masks.
 */
#include "kernels/arm/rnn_compute.h"

#include <algorithm>
#include <limits>
#include <string>

#include "backends/arm/math/gemm/fc_epilogue.h"
#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/recurrent/lstm_cell.h"
#include "backends/arm/math/recurrent/rnn_gru_cell.h"
#include "core/kernel_registry.h"
#include "kernels/arm/recurrent_operands.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

namespace {

constexpr int64_t kIntMax = std::numeric_limits<int>::max();

// Fatal unless a * b stays within int range (both non-negative).
int64_t IntProduct(int64_t a, int64_t b, const char* what) {
  // Dividing keeps the test itself from overflowing: for a = 3 the largest b accepted is
  // 715827882. A zero a skips the division.
  CHECK(a >= 0 && b >= 0 && (a == 0 || b <= kIntMax / a))
      << "rnn: " << what << " of " << a << " x " << b << " out of range";
  return a * b;
}

void CheckBias(const TensorZent* t, int64_t gates, const std::string& name) {
  CheckHolds<float>(t, name.c_str());
  CHECK_EQ(t->numel(), gates) << name << " must hold one value per gate column";
}

// The layer shape every product and index of the run relies on.
struct RnnShape {
  int64_t steps, batch, input_width, hidden, gates, layers, directions;
  bool lstm;
};

// Returns the shape only after every operand agrees with it; all mismatches are fatal. The hidden
// width is taken from the first PreState and the output and weights are checked against it.
RnnShape CheckOperands(const operators::RnnParam& p) {
  RnnShape s{};
  s.lstm = p.mode == "LSTM";
  CheckHolds<float>(p.Input, "rnn Input");
  const DDim& in = p.Input->dims();
  CHECK_EQ(in.size(), 3UL) << "rnn: Input must be [T, N, I], not " << in;
  s.steps = in[0];
  s.batch = in[1];
  s.input_width = in[2];
  CHECK(p.num_layers >= 1) << "rnn: num_layers " << p.num_layers << " must be at least 1";
  s.layers = p.num_layers;
  s.directions = p.is_bidirec ? 2 : 1;
  const size_t states = s.lstm ? 2 : 1;
  CHECK_EQ(p.PreState.size(), states) << "rnn " << p.mode << " needs " << states
                                      << " PreState tensors";
  CHECK_EQ(p.State.size(), p.PreState.size()) << "rnn needs one State output per PreState input";
  // A block is one direction of one layer, numbered layer * directions + direction; states and
  // weights are both indexed by it.
  const int64_t blocks = IntProduct(s.layers, s.directions, "layer count");
  CheckHolds<float>(p.PreState[0], "rnn PreState");
  const DDim& h0 = p.PreState[0]->dims();
  CHECK(h0.size() == 3 && h0[0] == blocks && h0[1] == s.batch)
      << "rnn: PreState is " << h0 << " where [" << blocks << ", " << s.batch << ", H] is needed";
  s.hidden = h0[2];
  for (const TensorZent* t : p.PreState) {
    CheckHolds<float>(t, "rnn PreState");
    CHECK(t->dims() == h0) << "rnn: PreState tensors " << t->dims() << " and " << h0 << " differ";
  }
  s.gates = IntProduct(s.lstm ? 4 : 3, s.hidden, "gate width");
  const int64_t width = IntProduct(s.directions, s.hidden, "output width");
  const DDim& out = p.Out->dims();
  CHECK(out.size() == 3 && out[0] == s.steps && out[1] == s.batch && out[2] == width)
      << "rnn: Out is " << out << " where [" << s.steps << ", " << s.batch << ", " << width
      << "] is needed (hidden_size and the weights disagree)";
  const int64_t rows = IntProduct(s.steps, s.batch, "rows");
  // The results of these products are dropped: the calls exist for their range check, so that
  // element counts and offsets computed later fit an int.
  IntProduct(rows, std::max(s.gates, std::max(width, s.input_width)), "elements");
  IntProduct(s.gates, std::max(s.input_width, width), "weight elements");
  IntProduct(blocks, IntProduct(s.batch, s.hidden, "state"), "state elements");

  const int64_t entries = 4 * blocks;
  CHECK_EQ(static_cast<int64_t>(p.WeightList.size()), entries)
      << "rnn: WeightList must hold 4 * num_layers * directions tensors";
  // All weights come first, then all biases, two per block. With 2 layers and 2 directions there
  // are 16 tensors, and block 3 (layer 1, backwards) owns weights 6 and 7 and biases 14 and 15.
  for (int64_t k = 0; k < blocks; ++k) {
    const int64_t layer = k / s.directions;
    // Layers after the first read the previous layer's output, which holds both directions side by
    // side.
    const int64_t in_width = layer == 0 ? s.input_width : width;
    const std::string at = " of block " + std::to_string(k);
    CheckFloatMatrix(p.WeightList[2 * k], s.gates, in_width, "rnn W_ih" + at);
    CheckFloatMatrix(p.WeightList[2 * k + 1], s.gates, s.hidden, "rnn W_hh" + at);
    CheckBias(p.WeightList[2 * blocks + 2 * k], s.gates, "rnn b_ih" + at);
    CheckBias(p.WeightList[2 * blocks + 2 * k + 1], s.gates, "rnn b_hh" + at);
  }
  if (p.SequenceLength != nullptr) {
    const TensorZent* len = p.SequenceLength;
    CheckHolds<int32_t>(len, "rnn SequenceLength");
    CHECK_EQ(len->numel(), s.batch) << "rnn: SequenceLength must hold one length per sequence";
    const int32_t* v = len->data<int32_t>();
    // Zero is accepted and masks the whole sequence; a length above the step count is accepted too
    // and acts as a full one.
    for (int64_t n = 0; n < s.batch; ++n) {
      CHECK_GE(v[n], 0) << "rnn: SequenceLength " << n << " is negative";
    }
  }
  return s;
}

// Writes `rows` rows of `width` values into columns of rows `stride` wide,
// each multiplied by its row's mask (all 1 without one).
void StoreRows(const float* src, int64_t rows, int64_t width, const float* mask, float* dst,
               int64_t stride) {
  for (int64_t n = 0; n < rows; ++n) {
    const float m = mask != nullptr ? mask[n] : 1.f;
    for (int64_t j = 0; j < width; ++j) dst[n * stride + j] = src[n * width + j] * m;
  }
}

// state = (1 - m) * state + m * next per row (next masked by m already when
// `premasked`).
void BlendRows(const float* next, const float* mask, int64_t rows, int64_t width, bool premasked,
               float* state) {
  for (int64_t n = 0; n < rows; ++n) {
    const float m = mask[n];
    for (int64_t j = 0; j < width; ++j) {
      const float v = next[n * width + j];
      // A mask of 0 leaves the row's state as it was, and 1 replaces it with next.
      state[n * width + j] = (1.f - m) * state[n * width + j] + (premasked ? v : m * v);
    }
  }
}

}  // namespace

// Row-major strides, built from the last axis backwards: {2, 3, 4} gives {12, 4, 1}. An empty
// shape gives an empty result.
std::vector<int64_t> dims_strides(const std::vector<int64_t>& dims) {
  std::vector<int64_t> strides(dims.size(), 1);
  for (size_t i = dims.size(); i-- > 1;) strides[i - 1] = strides[i] * dims[i];
  return strides;
}

// Result [l][d] holds the four pointers of layer l, direction d. They point into the tensors of
// weight_list, which must outlive the result. The list's size and types are not checked here, so
// CheckOperands has to run first.
std::vector<std::vector<RnnDirectionWeights>> build_layer_weights(
    const std::vector<TensorZent*>& weight_list, int num_layers, bool is_bidirec) {
  const int directions = is_bidirec ? 2 : 1;
  const size_t biases = weight_list.size() / 2;
  std::vector<std::vector<RnnDirectionWeights>> layers(num_layers);
  for (int l = 0; l < num_layers; ++l) {
    for (int d = 0; d < directions; ++d) {
      const size_t k = static_cast<size_t>(l) * directions + d;
      RnnDirectionWeights w;
      w.w_ih = weight_list[2 * k]->data<float>();
      w.w_hh = weight_list[2 * k + 1]->data<float>();
      w.b_ih = weight_list[biases + 2 * k]->data<float>();
      w.b_hh = weight_list[biases + 2 * k + 1]->data<float>();
      layers[l].push_back(w);
    }
  }
  return layers;
}

// Runs one direction of one layer. Each step depends on the state left by the step before, so the
// time loop must stay sequential; only the input projection is batched over steps. gate_scratch is
// resized here and can be handed from call to call to reuse its storage.
void compute_rnn_layer(ARMContext* ctx, const RnnLayerArgs& a, const RnnDirectionWeights& w,
                       std::vector<float>* gate_scratch) {
  const int64_t T = a.steps, N = a.batch, H = a.hidden;
  const int64_t G = (a.lstm ? 4 : 3) * H;
  // These casts rely on the products CheckOperands has bounded.
  const int rows = static_cast<int>(T * N);
  const int g = static_cast<int>(G), h = static_cast<int>(H), k = static_cast<int>(a.input_width);

  // The input projection of every step, with both biases (GRU: b_hh
  // without its candidate third, which the cell adds inside r * (...)).
  gate_scratch->assign(static_cast<size_t>(T * N * G), 0.f);
  float* gates = gate_scratch->data();
  // With an input width of 0 the product is skipped and the zeros assigned above stand in for it,
  // leaving the biases alone.
  if (rows > 0 && g > 0 && k > 0) {
    // w_ih is stored as gates x input width, hence the transpose: (rows x k) times (k x g) gives
    // one row of gate columns per step and sequence.
    sgemm(false, true, rows, g, k, 1.f, a.input, k, w.w_ih, k, 0.f, gates, g, nullptr, false,
          FusedActivation(), ctx);
  }
  std::vector<float> hidden_bias(w.b_hh, w.b_hh + G);
  // With a hidden width of 4 there are 12 gate columns, and columns 8 to 11 are cleared.
  if (!a.lstm) std::fill(hidden_bias.begin() + 2 * (G / 3), hidden_bias.end(), 0.f);
  if (rows > 0 && g > 0) {
    fill_bias_fc(gates, w.b_ih, rows, g, static_cast<const FusedActivation*>(nullptr));
    fill_bias_fc(gates, hidden_bias.data(), rows, g, static_cast<const FusedActivation*>(nullptr));
  }

  // The masks of the steps, in step order: mask[i][n] = 1 when step i is
  // one of sequence n's first len_n (from time 0 forwards, from time
  // len_n - 1 backwards).
  std::vector<float> masks;
  int64_t masked_from = T, masked_until = 0;  // steps that may be masked
  if (a.lengths != nullptr) {
    int64_t min_len = T;
    std::vector<float> by_sequence(static_cast<size_t>(N * T), 1.f);  // [N, T]
    for (int64_t n = 0; n < N; ++n) {
      const int64_t len = a.lengths[n];
      min_len = std::min(min_len, len);
      const int64_t pad = T - len;
      if (pad < 1) continue;
      // For 5 steps and length 3, pad is 2: forwards clears steps 3 and 4, backwards steps 0 and
      // 1, because the backward run meets the padding first.
      const int64_t first = a.reverse ? 0 : len;
      std::fill_n(by_sequence.begin() + n * T + first, pad, 0.f);
    }
    const std::vector<int64_t> from = dims_strides({N, T});
    const std::vector<int64_t> to = dims_strides({T, N});
    masks.resize(by_sequence.size());
    for (int64_t n = 0; n < N; ++n) {
      // Transposes to [T, N], so that the masks of one step are contiguous and can be passed as a
      // single pointer.
      for (int64_t t = 0; t < T; ++t) masks[t * to[0] + n * to[1]] = by_sequence[n * from[0] + t];
    }
    // The shortest sequence bounds the range. With 5 steps and a shortest length of 3 it is steps
    // 3 to 4 forwards and 0 to 1 backwards; outside it every mask is 1 and the cheaper swap is
    // enough.
    masked_from = a.reverse ? 0 : min_len;
    masked_until = a.reverse ? T - min_len : T;
  }

  // The state starts as a copy, so the initial tensors are not written through these buffers.
  std::vector<float> state_h(a.init_h, a.init_h + N * H), next_h(N * H), cell_act(N * H);
  std::vector<float> state_c, next_c(N * H);
  if (a.lstm) state_c.assign(a.init_c, a.init_c + N * H);
  std::vector<float*> step_gates(T);
  std::vector<float*> step_out(T);
  for (int64_t t = 0; t < T; ++t) {
    step_gates[t] = gates + t * N * G;
    step_out[t] = a.out + t * N * a.out_stride;
  }
  // Reversing the pointer tables lets the loop below count upwards in both directions, while each
  // output still lands at its own time position.
  if (a.reverse) {
    std::reverse(step_gates.begin(), step_gates.end());
    std::reverse(step_out.begin(), step_out.end());
  }
  const int n_rows = static_cast<int>(N);
  for (int64_t i = 0; i < T; ++i) {
    float* gate = step_gates[i];
    if (n_rows > 0 && h > 0) {
      // The hidden product; for GRU only the reset and update columns.
      const int cols = a.lstm ? g : 2 * h;
      // The final factor 1.f before gate accumulates onto the projection and biases already there;
      // a 0 would discard them.
      sgemm(false, true, n_rows, cols, h, 1.f, state_h.data(), h, w.w_hh, h, 1.f, gate, g,
            nullptr, false, FusedActivation(), ctx);
    }
    if (a.lstm) {
      math::LstmCellBuffers buf;
      buf.gate = gate;
      buf.prev_cell = state_c.data();
      buf.cell = next_c.data();
      buf.cell_act = cell_act.data();
      buf.output = next_h.data();
      math::rnn_lstm_cell_step(buf, h, n_rows, ActivationType::kTanhV2,
                               ActivationType::kSigmoidV2, ActivationType::kTanhV2,
                               ctx->threads(), 0.f);
    } else {
      math::RnnGruCellBuffers buf;
      // The candidate part of w_hh starts after the 2 * H rows of the reset and update gates, each
      // H wide. Its bias starts at 2 * H, the part cleared from hidden_bias above, so it is not
      // added twice.
      buf.state_weight = w.w_hh + 2 * H * H;
      buf.reset_bias = w.b_hh + 2 * H;
      buf.gate = gate;
      // GRU has no cell state, so the cell_act buffer serves as its reset output.
      buf.reset_output = cell_act.data();
      buf.output = next_h.data();
      buf.prev_output = state_h.data();
      math::rnn_gru_cell_step(ctx, buf, h, n_rows);
    }
    const bool masked = !masks.empty() && i >= masked_from && i < masked_until;
    const float* mask = masked ? masks.data() + i * N : nullptr;
    // Must come before the swap below, which takes the new values out of next_h. Masked rows are
    // written as zeros.
    StoreRows(next_h.data(), N, H, mask, step_out[i], a.out_stride);
    if (masked) {
      // Finished sequences keep their state through the padding, so the final copy holds each
      // one's last valid step. Backwards, the initial state is carried unchanged until the first
      // valid step.
      BlendRows(next_h.data(), mask, N, H, false, state_h.data());
      if (a.lstm) BlendRows(next_c.data(), mask, N, H, false, state_c.data());
    } else {
      // The old state's buffer becomes next_h, to be overwritten by the following step.
      state_h.swap(next_h);
      if (a.lstm) state_c.swap(next_c);
    }
  }
  // With zero steps this hands back the initial state.
  std::copy(state_h.begin(), state_h.end(), a.last_h);
  if (a.lstm) std::copy(state_c.begin(), state_c.end(), a.last_c);
}

void RnnCompute::Run() {
  const operators::RnnParam& p = Param();
  EnsureArmContext();
  ARMContext* ctx = &context()->GetArmContext();
  // Comes before CheckOperands, which treats any mode other than "LSTM" as having three gates and
  // one state.
  if (p.mode != "LSTM" && p.mode != "GRU") {
    LOG(FATAL) << "ARM RNN ERROR: unsupport mode except gru and lstm, present mode is " << p.mode;
  }
  const RnnShape s = CheckOperands(p);
  const int64_t T = s.steps, N = s.batch, H = s.hidden, D = s.directions;
  const int64_t width = D * H, block = N * H;

  float* out = p.Out->mutable_data<float>();
  float* last_h = p.State[0]->mutable_data<float>();
  float* last_c = s.lstm ? p.State[1]->mutable_data<float>() : nullptr;
  const float* init_h = p.PreState[0]->data<float>();
  const float* init_c = s.lstm ? p.PreState[1]->data<float>() : nullptr;
  const int32_t* lengths =
      p.SequenceLength != nullptr ? p.SequenceLength->data<int32_t>() : nullptr;
  const std::vector<std::vector<RnnDirectionWeights>> layers =
      build_layer_weights(p.WeightList, static_cast<int>(s.layers), p.is_bidirec);

  // Layers alternate between Out and one spare so that the last writes Out.
  std::vector<float> spare;
  // Sized for both directions; a single layer writes Out directly and needs none.
  if (s.layers > 1) spare.resize(static_cast<size_t>(T * N * width));
  std::vector<float> gate_scratch;
  const float* in = p.Input->data<float>();
  for (int64_t l = 0; l < s.layers; ++l) {
    // Counted from the last layer: with 3 layers the order is Out, spare, Out. A layer therefore
    // never writes the buffer it reads, and both directions can read the same input in turn.
    float* dst = (s.layers - 1 - l) % 2 == 0 ? out : spare.data();
    for (int64_t d = 0; d < D; ++d) {
      const int64_t k = l * D + d;
      RnnLayerArgs a;
      a.steps = T;
      a.batch = N;
      a.input_width = l == 0 ? s.input_width : width;
      a.hidden = H;
      a.lstm = s.lstm;
      a.reverse = d > 0;
      a.input = in;
      // The directions share each output row: forwards fills columns 0 to H - 1, backwards the
      // next H, and out_stride steps over both.
      a.out = dst + d * H;
      a.out_stride = width;
      // Initial and final states are stored block after block, each batch x hidden values.
      a.init_h = init_h + k * block;
      a.last_h = last_h + k * block;
      if (s.lstm) {
        a.init_c = init_c + k * block;
        a.last_c = last_c + k * block;
      }
      a.lengths = lengths;
      compute_rnn_layer(ctx, a, layers[l][d], &gate_scratch);
    }
    in = dst;
  }
}

MORVIK_REGISTER_KERNELS(rnn_compute) {
  const KernelBindingType t = ArmTensor();
  // The int32 binding matches the element type CheckOperands requires of SequenceLength.
  RegisterArmKernel<RnnCompute>("rnn", "def",
                                {t, t, t, ArmTensor(PrecisionType::kInt32), t, t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

/*
 * Builds small recurrent models as container bytes, together with the weights and sizes that went
 * into them. The sequence and unit models share one path: draw the weights, optionally quantise
 * the recurrent ones, lay down a float fc projection to "gates", add the recurrent layer and its
 * fetches, then serialise. Quantising must come before the layer's scales are set and before
 * serialising, since both read its results. MakeRnnModel goes its own way, with a multi-layer
 * "rnn" operator fed directly and a list of weight tensors whose order matters.
 */
#include "tools/networks/recurrent_models.h"

#include <algorithm>
#include <cmath>

#include "tools/model_writer/model_writer.h"
#include "tools/networks/weights.h"

namespace morvik {
namespace zent {
namespace networks {
namespace {

namespace mw = model_writer;

// The kernel choice for float compute operators; Host below is the one for the feeds and fetches.
void Arm(mw::OpDef& op) {
  op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
}
void Host(mw::OpDef& op) {
  op.KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
}

// The weights of a model with `gates` chunks of F and `bias_width` bias
// values; recurrent weights scaled by 1 / sqrt(F) to keep states moderate.
RecurrentModel Weights(int input_width, int frame, int gates, int bias_width, uint64_t seed) {
  RecurrentModel m;
  m.input_width = input_width;
  m.frame = frame;
  m.gates = gates;
  // The width of the projection, one chunk of frame values per gate: 4 gates at frame 8 make 32.
  // The cast widens before multiplying, so the products below are computed in size_t.
  const size_t n = static_cast<size_t>(gates) * frame;
  const float s = 1.f / std::sqrt(static_cast<float>(frame));
  // Each tensor has its own named stream, so changing the size of one does not shift the values
  // drawn for another.
  m.fc_w = WeightStream(seed, "fc_w").Uniform(input_width * n, -0.5f, 0.5f);
  m.fc_b = WeightStream(seed, "fc_b").Uniform(n, -0.2f, 0.2f);
  m.weight = WeightStream(seed, "weight").Uniform(frame * n, -s, s);
  m.bias = WeightStream(seed, "bias").Uniform(bias_width, -0.3f, 0.3f);
  return m;
}

// Feed of x (and of `second` at column 1 when given) and fc to "gates".
mw::BlockDef& Projection(mw::ProgramBuilder* prog, const RecurrentModel& m,
                         const std::string& second, int32_t weight_type = mw::var_type::kFP32) {
  // Lays down what the sequence and unit models have in common. The returned block belongs to
  // `prog`, which must outlive its use. `weight_type` has to be kInt8 exactly when the model's
  // weight has been quantised, because Container picks the stored values from the model and not
  // from this declaration.
  const int64_t width = static_cast<int64_t>(m.gates) * m.frame;
  mw::BlockDef& b = prog->AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, m.input_width});
  b.AddTensorVar("gates", mw::var_type::kFP32, {-1, width});
  b.AddTensorVar("fc_w", mw::var_type::kFP32, {m.input_width, width}, true);
  b.AddTensorVar("fc_b", mw::var_type::kFP32, {width}, true);
  b.AddTensorVar("weight", weight_type, {m.frame, width}, true);
  // Takes its width from the drawn bias, so the peephole variant needs no case of its own.
  b.AddTensorVar("bias", mw::var_type::kFP32, {1, static_cast<int64_t>(m.bias.size())}, true);
  Host(b.AddFeed("x", 0));
  if (!second.empty()) {
    // The second input is a state, hence one frame wide and not one projection wide.
    b.AddTensorVar(second, mw::var_type::kFP32, {-1, m.frame});
    Host(b.AddFeed(second, 1));
  }
  // The projection stays in float in the int8 models too; only the recurrent weight changes type.
  Arm(b.AddOp("fc")
          .Input("Input", {"x"})
          .Input("W", {"fc_w"})
          .Input("Bias", {"fc_b"})
          .Output("Out", {"gates"})
          .SetInt("in_num_col_dims", 1));
  return b;
}

void TempVars(mw::BlockDef& b, const std::vector<std::string>& names, int64_t width) {
  for (const std::string& n : names) b.AddTensorVar(n, mw::var_type::kFP32, {-1, width});
}

std::string Container(const mw::ProgramBuilder& prog, const RecurrentModel& m) {
  const int64_t width = static_cast<int64_t>(m.gates) * m.frame;
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  writer.AddParam(mw::MakeParam("fc_w", {m.input_width, width}, m.fc_w));
  writer.AddParam(mw::MakeParam("fc_b", {width}, m.fc_b));
  // A non-empty int8 copy replaces the float weight under the same name and extents. The float
  // values stay in the model but are not written.
  if (m.weight_int8.empty()) {
    writer.AddParam(mw::MakeParam("weight", {m.frame, width}, m.weight));
  } else {
    writer.AddParam(mw::MakeParam("weight", {m.frame, width}, m.weight_int8));
  }
  writer.AddParam(mw::MakeParam("bias", {1, static_cast<int64_t>(m.bias.size())}, m.bias));
  return writer.ToBytes();
}

// The lstm layer over "gates" with its outputs and fetches (sigmoid gates,
// tanh cell and candidate, forwards); the caller names its kernel.
mw::OpDef& LstmLayer(mw::BlockDef& b, int frame, bool peepholes) {
  // The states are one frame wide, the gates hold all four chunks side by side. Both fetches are
  // added here, so callers have only the kernel left to choose.
  TempVars(b, {"hidden", "cell", "batch_cell_pre_act"}, frame);
  TempVars(b, {"batch_gate"}, 4 * frame);
  mw::OpDef& op = b.AddOp("lstm")
      .Input("Input", {"gates"})
      .Input("Weight", {"weight"})
      .Input("Bias", {"bias"})
      .Output("Hidden", {"hidden"})
      .Output("Cell", {"cell"})
      .Output("BatchGate", {"batch_gate"})
      .Output("BatchCellPreAct", {"batch_cell_pre_act"})
      .SetBool("use_peepholes", peepholes)
      .SetBool("is_reverse", false)
      .SetString("gate_activation", "sigmoid")
      .SetString("cell_activation", "tanh")
      .SetString("candidate_activation", "tanh");
  Host(b.AddFetch("hidden", 0));
  Host(b.AddFetch("cell", 1));
  return op;  // ops live in a deque: the reference stays valid
}

// The gru layer over "gates" from "h0" with its outputs (sigmoid gates,
// tanh candidate, forwards); the caller names its kernel.
mw::OpDef& GruLayer(mw::BlockDef& b, int frame) {
  // The operator reads "h0", so the block must come from a Projection given that name. Unlike
  // LstmLayer it adds no fetches, since its callers fetch different outputs.
  TempVars(b, {"hidden", "batch_reset_hidden_prev", "batch_hidden"}, frame);
  TempVars(b, {"batch_gate"}, 3 * frame);
  return b.AddOp("gru")
      .Input("Input", {"gates"})
      .Input("H0", {"h0"})
      .Input("Weight", {"weight"})
      .Input("Bias", {"bias"})
      .Output("BatchGate", {"batch_gate"})
      .Output("BatchResetHiddenPrev", {"batch_reset_hidden_prev"})
      .Output("BatchHidden", {"batch_hidden"})
      .Output("Hidden", {"hidden"})
      .SetString("gate_activation", "sigmoid")
      .SetString("activation", "tanh")
      .SetBool("is_reverse", false)
      .SetBool("origin_mode", false);
}

// Column j of the float weight as int8 values under its own scale.
void QuantiseColumns(RecurrentModel* m) {
  // The weight is row-major with `frame` rows, so element (k, j) is at k * width + j, and each of
  // the width columns gets one scale.
  const int64_t width = static_cast<int64_t>(m->gates) * m->frame;
  m->weight_scale.assign(width, 0.f);
  for (int64_t j = 0; j < width; ++j) {
    float absmax = 0.f;
    for (int k = 0; k < m->frame; ++k) {
      absmax = std::max(absmax, std::fabs(m->weight[k * width + j]));
    }
    // An all-zero column gets scale 1 to avoid dividing by zero below. Otherwise the largest
    // magnitude maps to 127: a maximum of 0.254 gives scale 0.002, and -0.1 becomes -50. No value
    // can therefore leave the int8 range.
    m->weight_scale[j] = absmax > 0.f ? absmax / 127.f : 1.f;
  }
  m->weight_int8.resize(m->weight.size());
  for (size_t i = 0; i < m->weight.size(); ++i) {
    // i % width recovers the column from the flat index.
    m->weight_int8[i] = static_cast<int8_t>(std::round(m->weight[i] / m->weight_scale[i % width]));
  }
}

// The layer on its ARM int8 kernel: 8 bits, the model's column scales.
void Int8Layer(mw::OpDef& op, const RecurrentModel& m) {
  // Needs QuantiseColumns to have run on the model, as the scales would otherwise be an empty
  // list.
  op.SetBool("enable_int8", true)
      .SetInt("bit_length", 8)
      .SetFloats("Weight0_scale", m.weight_scale)
      .KernelType("def", TARGET(kARM), PRECISION(kInt8), DATALAYOUT(kNCHW));
}

}  // namespace

RecurrentModel LstmSequenceModel(int input_width, int frame, uint64_t seed) {
  // The bias is 7 * frame long because peepholes are on: three further chunks follow the four of
  // the gates. The width here and the flag passed to LstmLayer must change together.
  RecurrentModel m = Weights(input_width, frame, 4, 7 * frame, seed);
  mw::ProgramBuilder prog;
  mw::BlockDef& b = Projection(&prog, m, "");
  // The kernel is set after the fetches have joined the block, through the reference that
  // LstmLayer returns.
  Arm(LstmLayer(b, frame, true));
  m.bytes = Container(prog, m);
  return m;
}

RecurrentModel LstmInt8SequenceModel(int input_width, int frame, uint64_t seed) {
  // Peepholes are off in this model, so the bias has just the four gate chunks.
  RecurrentModel m = Weights(input_width, frame, 4, 4 * frame, seed);
  // Has to precede Int8Layer, which copies the scales, and Container, which picks the int8 values.
  QuantiseColumns(&m);
  mw::ProgramBuilder prog;
  mw::BlockDef& b = Projection(&prog, m, "", mw::var_type::kInt8);
  Int8Layer(LstmLayer(b, frame, false), m);
  m.bytes = Container(prog, m);
  return m;
}

RecurrentModel GruSequenceModel(int input_width, int frame, uint64_t seed) {
  RecurrentModel m = Weights(input_width, frame, 3, 3 * frame, seed);
  mw::ProgramBuilder prog;
  // Feeds the initial state "h0" at column 1, after x.
  mw::BlockDef& b = Projection(&prog, m, "h0");
  Arm(GruLayer(b, frame));
  Host(b.AddFetch("hidden", 0));
  m.bytes = Container(prog, m);
  return m;
}

RecurrentModel GruInt8SequenceModel(int input_width, int frame, uint64_t seed) {
  RecurrentModel m = Weights(input_width, frame, 3, 3 * frame, seed);
  QuantiseColumns(&m);
  mw::ProgramBuilder prog;
  mw::BlockDef& b = Projection(&prog, m, "h0", mw::var_type::kInt8);
  Int8Layer(GruLayer(b, frame), m);
  Host(b.AddFetch("hidden", 0));
  // The intermediate outputs are fetched as well, at columns after "hidden", so that column 0
  // means the same as in the float model.
  Host(b.AddFetch("batch_gate", 1));
  Host(b.AddFetch("batch_reset_hidden_prev", 2));
  m.bytes = Container(prog, m);
  return m;
}

RecurrentModel GruUnitModel(int input_width, int frame, uint64_t seed) {
  RecurrentModel m = Weights(input_width, frame, 3, 3 * frame, seed);
  mw::ProgramBuilder prog;
  // The operator takes the previous state as "h_prev", fed at column 1; its width is one frame.
  mw::BlockDef& b = Projection(&prog, m, "h_prev");
  TempVars(b, {"hidden", "reset_hidden_prev"}, frame);
  TempVars(b, {"gate"}, 3 * frame);
  Arm(b.AddOp("gru_unit")
          .Input("Input", {"gates"})
          .Input("HiddenPrev", {"h_prev"})
          .Input("Weight", {"weight"})
          .Input("Bias", {"bias"})
          .Output("Gate", {"gate"})
          .Output("ResetHiddenPrev", {"reset_hidden_prev"})
          .Output("Hidden", {"hidden"})
          .SetInt("gate_activation", 1)
          .SetInt("activation", 2)
          .SetBool("origin_mode", true));
  Host(b.AddFetch("hidden", 0));
  m.bytes = Container(prog, m);
  return m;
}

RnnModel MakeRnnModel(const RnnModelSpec& spec, uint64_t seed) {
  RnnModel m;
  m.lstm = spec.lstm;
  m.layers = spec.layers;
  m.directions = spec.directions;
  m.input_width = spec.input_width;
  m.hidden = spec.hidden;
  m.lengths = spec.lengths;
  // `gates` is already multiplied by the hidden size: an LSTM with hidden 16 has 4 * 16 = 64 rows
  // in each weight.
  const int64_t h = spec.hidden, d = spec.directions, gates = (spec.lstm ? 4 : 3) * h;
  // One block of weights for each layer and direction, numbered layer by layer.
  const int blocks = spec.layers * spec.directions;
  const float s = 1.f / std::sqrt(static_cast<float>(h));
  std::vector<std::string> names;
  std::vector<std::vector<int64_t>> dims;
  for (int k = 0; k < blocks; ++k) {
    // Blocks of the first layer read the input, later ones the joined directions of the layer
    // below. With 2 layers, 2 directions and hidden 16, blocks 0 and 1 take input_width columns,
    // blocks 2 and 3 take 32.
    const int64_t in = k < spec.directions ? spec.input_width : d * h;
    const std::string at = std::to_string(k);
    m.weights.push_back(WeightStream(seed, "w_ih" + at).Uniform(gates * in, -s, s));
    m.weights.push_back(WeightStream(seed, "w_hh" + at).Uniform(gates * h, -s, s));
    names.push_back("w_ih" + at);
    names.push_back("w_hh" + at);
    dims.push_back({gates, in});
    dims.push_back({gates, h});
  }
  // Biases get a loop of their own so that the list holds all weights before the first bias:
  // w_ih0, w_hh0, w_ih1, ..., then b_ih0, b_hh0, b_ih1. The values, names and extents are appended
  // in step, and the declarations and the writer below pair them by index.
  for (int k = 0; k < blocks; ++k) {
    const std::string at = std::to_string(k);
    for (const std::string& b : {"b_ih" + at, "b_hh" + at}) {
      m.weights.push_back(WeightStream(seed, b).Uniform(gates, -s, s));
      names.push_back(b);
      dims.push_back({gates});
    }
  }

  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  const int64_t state_rows = blocks;
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, -1, spec.input_width});
  b.AddTensorVar("out", mw::var_type::kFP32, {-1, -1, d * h});
  for (size_t i = 0; i < names.size(); ++i) {
    b.AddTensorVar(names[i], mw::var_type::kFP32, dims[i], true);
  }
  // An LSTM carries a second state, so its cell follows the hidden state in both lists; a GRU has
  // one entry in each.
  std::vector<std::string> pre = {"h0"}, state = {"last_h"};
  if (spec.lstm) {
    pre.push_back("c0");
    state.push_back("last_c");
  }
  for (const std::vector<std::string>* v : {&pre, &state}) {
    // Every state has one row per weight block, then the batch, then the hidden size.
    for (const std::string& n : *v) b.AddTensorVar(n, mw::var_type::kFP32, {state_rows, -1, h});
  }
  b.AddTensorVar("dropout_state", mw::var_type::kFP32, {1});
  b.AddTensorVar("reserve", mw::var_type::kFP32, {1});
  // Columns are counted as feeds are added, so "len" lands at 3 for an LSTM and at 2 for a GRU.
  int col = 0;
  Host(b.AddFeed("x", col++));
  for (const std::string& n : pre) Host(b.AddFeed(n, col++));
  if (spec.lengths) {
    b.AddTensorVar("len", mw::var_type::kInt32, {-1});
    Host(b.AddFeed("len", col++));
  }
  mw::OpDef& op = b.AddOp("rnn")
                      .Input("Input", {"x"})
                      .Input("PreState", pre)
                      .Input("WeightList", names)
                      .Output("DropoutState", {"dropout_state"})
                      .Output("Reserve", {"reserve"})
                      .Output("Out", {"out"})
                      .Output("State", state)
                      .SetFloat("dropout_prob", 0.f)
                      .SetBool("is_bidirec", spec.directions == 2)
                      .SetInt("input_size", spec.input_width)
                      .SetInt("hidden_size", spec.hidden)
                      .SetInt("num_layers", spec.layers)
                      .SetString("mode", spec.lstm ? "LSTM" : "GRU")
                      .SetBool("is_test", true)
                      .SetInt("seed", 0);
  // Added through the kept reference, and only on request: without lengths the operator has no
  // such input at all.
  if (spec.lengths) op.Input("SequenceLength", {"len"});
  Arm(op);
  // Fetch columns run on in the same way: "out", then the states, then the unbound columns if
  // asked for.
  int fetch = 0;
  Host(b.AddFetch("out", fetch++));
  for (const std::string& n : state) Host(b.AddFetch(n, fetch++));
  // Splits the last axis of "out" into two named outputs, which fits when directions times hidden
  // is 2.
  if (spec.unbind_columns) {
    b.AddTensorVar("col0", mw::var_type::kFP32, {-1, -1});
    b.AddTensorVar("col1", mw::var_type::kFP32, {-1, -1});
    b.AddOp("unbind").Input("X", {"out"}).Output("Out", {"col0", "col1"}).SetInt("axis", -1);
    Host(b.AddFetch("col0", fetch++));
    Host(b.AddFetch("col1", fetch++));
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  for (size_t i = 0; i < names.size(); ++i) {
    // Written in list order from the same three parallel lists that declared the variables, so
    // names and extents agree with the program.
    writer.AddParam(mw::MakeParam(names[i], dims[i], m.weights[i]));
  }
  m.bytes = writer.ToBytes();
  return m;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik

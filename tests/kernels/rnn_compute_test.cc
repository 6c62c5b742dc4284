// The rnn kernel from the registry against the plain per-sequence
// reference (tests/support/rnn_reference.h): one layer of each mode over a
// table of shapes, two directions, stacked layers (also against the kernel
// chained layer by layer), sequence lengths in both directions, at 1, 3
// and 4 threads; and the operand checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/recurrent.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"
#include "tests/support/rnn_reference.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using operators::RnnParam;
// Keeps random operands in plain vectors inside RnnRun and rebuilds the tensors and the parameter
// record from them at each Launch. Matches recomputes the result from the same vectors, so it must
// follow a Launch with the vectors unchanged since. Tests of results therefore alter a run through
// its vectors before Launch, while the death test binds first and then edits the record or the
// tensors. The record points at tensors inside its own RnnRun, so a bound run must stay in place
// while a kernel uses it.
constexpr PrecisionType kFloat = PrecisionType::kFloat;

// The operands of one run; the weights are drawn from `seed`.
struct RnnRun {
  test::RefRnnArgs a;
  std::vector<float> x, h0, c0;
  // Order: W_ih and W_hh of each block, then two bias vectors of each block, where block = layer *
  // directions + direction. Bind and the layer-by-layer test both index by this order.
  std::vector<std::vector<float>> weights;
  // Empty means that no SequenceLength operand is passed at all.
  std::vector<int32_t> lengths;

  TensorZent input, pre_h, pre_c, len, out, state_h, state_c;
  std::vector<TensorZent> weight_tensors;
  RnnParam p;

  RnnRun(const test::RefRnnArgs& args, uint32_t seed) : a(args) {
    // G is the row count of each weight matrix and the length of each bias: four gates' worth of
    // hidden units for LSTM, three for GRU.
    const int64_t G = (a.lstm ? 4 : 3) * a.hidden, blocks = a.layers * a.directions;
    x = test::RandomFloats(a.steps * a.batch * a.input, seed);
    h0 = test::RandomFloats(blocks * a.batch * a.hidden, seed + 1);
    c0 = test::RandomFloats(blocks * a.batch * a.hidden, seed + 2);
    for (int64_t k = 0; k < blocks; ++k) {
      // Only the first layer reads the input; later ones read the joined output of all directions.
      // With 2 layers, 2 directions, input 3 and hidden 3, blocks 0 and 1 have 3 columns, blocks 2
      // and 3 have 6.
      const int64_t in = k < a.directions ? a.input : a.directions * a.hidden;
      weights.push_back(test::RandomFloats(G * in, seed + 10 + 4 * k, -0.6f, 0.6f));
      weights.push_back(test::RandomFloats(G * a.hidden, seed + 11 + 4 * k, -0.6f, 0.6f));
    }
    // Here k counts single bias vectors, two per block, and not blocks. They follow all the
    // matrices.
    for (int64_t k = 0; k < 2 * blocks; ++k) {
      weights.push_back(test::RandomFloats(G, seed + 12 + 2 * k, -0.4f, 0.4f));
    }
  }

  // The record over the tensors, after the operator's shape inference.
  const RnnParam& Bind() {
    const int64_t G = (a.lstm ? 4 : 3) * a.hidden, blocks = a.layers * a.directions;
    const int64_t T = a.steps, N = a.batch, H = a.hidden;
    test::SetTensor(&input, {T, N, a.input}, x);
    test::SetTensor(&pre_h, {blocks, N, H}, h0);
    test::SetTensor(&pre_c, {blocks, N, H}, c0);
    // The vector gets its final size before any address is taken, since growing it later would
    // leave the pointers in WeightList dangling.
    weight_tensors = std::vector<TensorZent>(weights.size());  // one buffer each
    // Starts from a fresh record because Bind runs once per Launch: WeightList is appended to
    // below and would otherwise grow by 4 * blocks entries each time.
    p = RnnParam();
    for (size_t i = 0; i < weights.size(); ++i) {
      const bool matrix = i < static_cast<size_t>(2 * blocks);
      // The column count follows from the data: 24 floats with G = 8 give 3 columns. For a bias it
      // comes to 1 and goes unused.
      const int64_t cols = static_cast<int64_t>(weights[i].size()) / G;
      test::SetTensor(&weight_tensors[i], matrix ? std::vector<int64_t>{G, cols}
                                                 : std::vector<int64_t>{G},
                      weights[i]);
      p.WeightList.push_back(&weight_tensors[i]);
    }
    p.Input = &input;
    p.PreState = {&pre_h};
    p.State = {&state_h};
    // The hidden state stays first and the cell state second; GRU passes the hidden state alone,
    // although c0 is drawn for it too.
    if (a.lstm) {
      p.PreState.push_back(&pre_c);
      p.State.push_back(&state_c);
    }
    if (!lengths.empty()) {
      test::SetTensor(&len, {N}, lengths);
      p.SequenceLength = &len;
    }
    test::PrepareOutput(&out, {T, N, a.directions * H});
    for (TensorZent* s : p.State) test::PrepareOutput(s, {blocks, N, H});
    p.Out = &out;
    p.is_bidirec = a.directions == 2;
    p.num_layers = a.layers;
    p.hidden_size = static_cast<int32_t>(H);
    p.mode = a.lstm ? "LSTM" : "GRU";
    return p;
  }

  void Launch() {
    auto k = test::ArmKernel("rnn", kFloat, Bind());
    // ASSERT_NE needs a void function and leaves only Launch, so a caller still goes on to its own
    // checks.
    ASSERT_NE(k, nullptr);
    k->Launch();
  }

  ::testing::AssertionResult Matches() {
    // The reference works on the vectors, not on the tensors handed to the kernel. The first
    // mismatch ends the comparison and names the operand it was found in.
    const test::RefRnnResult want = test::RefRnn(a, x, weights, h0, c0, lengths);
    ::testing::AssertionResult r = test::ExpectNear(want.out, test::Values<float>(out), 1e-4);
    if (!r) return r << " (Out)";
    r = test::ExpectNear(want.last_h, test::Values<float>(state_h), 1e-4);
    if (!r) return r << " (State hidden)";
    if (a.lstm) {
      r = test::ExpectNear(want.last_c, test::Values<float>(state_c), 1e-4);
      if (!r) return r << " (State cell)";
    }
    return ::testing::AssertionSuccess();
  }
};

std::string Name(const test::RefRnnArgs& a) {
  return std::string(a.lstm ? "LSTM" : "GRU") + " L" + std::to_string(a.layers) + " D" +
         std::to_string(a.directions) + " T" + std::to_string(a.steps) + " N" +
         std::to_string(a.batch) + " I" + std::to_string(a.input) + " H" +
         std::to_string(a.hidden);
}

TEST(RnnCompute, OneLayerMatchesThePlainRecurrence) {
  test::ScopedDevice dev;
  uint32_t seed = 1;
  for (bool lstm : {true, false}) {
    for (int64_t T : {1, 3, 5}) {
      for (int64_t N : {1, 3}) {
        for (int64_t H : {1, 5, 8, 9}) {
          // One run draws from its seed up to seed + 14 here, so steps of 40 keep the draws of
          // different shapes apart.
          RnnRun run({lstm, 1, 1, T, N, 3, H}, seed += 40);
          SCOPED_TRACE(Name(run.a));
          // The operands stay the same for all thread counts; only the binding and the outputs are
          // renewed.
          for (int threads : {1, 3, 4}) {
            dev.Threads(threads);
            run.Launch();
            EXPECT_TRUE(run.Matches()) << threads << " threads";
          }
        }
      }
    }
  }
}

TEST(RnnCompute, DirectionsLayersAndLengths) {
  struct Case {
    test::RefRnnArgs a;
    std::vector<int32_t> lengths;
  };
  // Fields are mode, layers, directions, T, N, input, hidden. The lengths cover a sequence of no
  // steps, a batch where all are empty, and 9 with T = 4, which is past the end.
  const std::vector<Case> cases = {
      {{true, 1, 2, 5, 3, 4, 5}, {}},       {{false, 1, 2, 4, 2, 3, 8}, {}},
      {{true, 2, 2, 3, 2, 3, 3}, {}},       {{false, 3, 1, 3, 2, 5, 4}, {}},
      {{true, 3, 2, 4, 1, 2, 2}, {}},       {{true, 1, 2, 5, 2, 3, 5}, {5, 1}},
      {{false, 1, 2, 5, 2, 3, 5}, {5, 1}},  {{true, 2, 2, 4, 3, 2, 3}, {0, 4, 2}},
      {{false, 2, 2, 4, 3, 2, 3}, {3, 0, 9}}, {{false, 1, 1, 3, 2, 2, 9}, {0, 0}},
  };
  test::ScopedDevice dev;
  uint32_t seed = 7;
  for (const Case& c : cases) {
    RnnRun run(c.a, seed += 100);
    run.lengths = c.lengths;
    SCOPED_TRACE(Name(c.a) + " lengths " + ::testing::PrintToString(c.lengths));
    for (int threads : {1, 3, 4}) {
      dev.Threads(threads);
      run.Launch();
      EXPECT_TRUE(run.Matches()) << threads << " threads";
    }
  }
}

// Lengths of T everywhere mask nothing: the same bits as no lengths; a
// stack of L layers is the kernel run layer by layer on the previous
// output, bit for bit.
TEST(RnnCompute, FullLengthsAndStacksEqualTheirPlainForms) {
  test::ScopedDevice dev;
  dev.Threads(3);
  for (bool lstm : {true, false}) {
    for (int layers : {2, 3}) {
      SCOPED_TRACE(std::string(lstm ? "LSTM" : "GRU") + " layers " + std::to_string(layers));
      const test::RefRnnArgs stacked{lstm, layers, 2, 4, 3, 5, 3};
      RnnRun whole(stacked, 500 + layers);
      whole.Launch();
      // The same seed and shape give the same operands as in whole, so the lengths are the only
      // difference.
      RnnRun full(stacked, 500 + layers);
      // T is 4, so the 7 also requires that a length beyond T acts like T.
      full.lengths = {4, 4, 7};
      full.Launch();
      EXPECT_TRUE(test::BitEqual(test::Values<float>(whole.out), test::Values<float>(full.out)));
      EXPECT_TRUE(
          test::BitEqual(test::Values<float>(whole.state_h), test::Values<float>(full.state_h)));

      std::vector<float> in = whole.x;
      const int64_t block = 3 * 3 * 2;  // N * H * D
      for (int l = 0; l < layers; ++l) {
        test::RefRnnArgs one = stacked;
        one.layers = 1;
        // Layers after the first read 2 directions * 3 hidden = 6 values per step.
        one.input = l == 0 ? 5 : 6;
        // The seed does not matter: x, the weights and both initial states are replaced before
        // Launch.
        RnnRun layer(one, 1);
        layer.x = in;
        // Two directions with W_ih and W_hh each make four matrices per layer.
        layer.weights = {whole.weights[4 * l], whole.weights[4 * l + 1],
                         whole.weights[4 * l + 2], whole.weights[4 * l + 3]};
        // Biases start after the matrices of all layers. With 3 layers, layer 1 takes matrices 4
        // to 7 and biases 12 + 4 = 16 to 19.
        const int64_t bias0 = 4 * layers;
        layer.weights.insert(layer.weights.end(), whole.weights.begin() + bias0 + 4 * l,
                             whole.weights.begin() + bias0 + 4 * l + 4);
        // States are stored block by block, so a layer owns one contiguous range: layer 1 takes
        // floats 18 to 35.
        layer.h0.assign(whole.h0.begin() + l * block, whole.h0.begin() + (l + 1) * block);
        layer.c0.assign(whole.c0.begin() + l * block, whole.c0.begin() + (l + 1) * block);
        layer.Launch();
        const std::vector<float> h = test::Values<float>(layer.state_h);
        EXPECT_TRUE(test::BitEqual(
            h, std::vector<float>(whole.state_h.data<float>() + l * block,
                                  whole.state_h.data<float>() + (l + 1) * block)))
            << "layer " << l;
        in = test::Values<float>(layer.out);
      }
      // After the loop, in holds the last layer's output, which must be the output of the whole
      // stack.
      EXPECT_TRUE(test::BitEqual(in, test::Values<float>(whole.out)));
    }
  }
}

TEST(RnnComputeDeathTest, OperandsAreCheckedEveryRun) {
  struct Case {
    std::string label;
    // A plain function pointer suffices because the lambdas capture nothing; they reach the
    // operands through the run.
    void (*edit)(RnnRun*);
    std::string fatal;
  };
  const std::vector<Case> cases = {
      {"mode", [](RnnRun* r) { r->p.mode = "RNN_TANH"; },
       "ARM RNN ERROR: unsupport mode except gru and lstm, present mode is RNN_TANH"},
      {"negative length",
       [](RnnRun* r) {
         // The 1 in the expected text is the index of the bad entry, not its value; the 3 before
         // it is a valid length for T = 3.
         test::SetTensor(&r->len, {2}, std::vector<int32_t>{3, -1});
         r->p.SequenceLength = &r->len;
       },
       "rnn: SequenceLength 1 is negative"},
      {"one length for two sequences",
       [](RnnRun* r) {
         test::SetTensor(&r->len, {1}, std::vector<int32_t>{3});
         r->p.SequenceLength = &r->len;
       },
       "rnn: SequenceLength must hold one length per sequence"},
      {"float lengths",
       [](RnnRun* r) {
         // The count fits the two sequences, so the element type is the only thing wrong.
         test::SetTensor(&r->len, {2}, std::vector<float>{3, 1});
         r->p.SequenceLength = &r->len;
       },
       "rnn SequenceLength"},
      {"three weight tensors", [](RnnRun* r) { r->p.WeightList.pop_back(); },
       "WeightList must hold 4 * num_layers * directions tensors"},
      {"W_ih of the input's width - 1",
       [](RnnRun* r) { r->weight_tensors[0].Resize({8, 2}); },
       "rnn W_ih of block 0 is {8,2} where [8, 3] is needed"},
      {"W_hh of 3 columns", [](RnnRun* r) { r->weight_tensors[1].Resize({4, 2}); },
       "rnn W_hh of block 0"},
      {"b_hh of 7 values", [](RnnRun* r) { r->weight_tensors[3].Resize({7}); },
       "rnn b_hh of block 0 must hold one value per gate column"},
      {"one PreState for LSTM", [](RnnRun* r) { r->p.PreState.pop_back(); },
       "rnn LSTM needs 2 PreState tensors"},
      {"PreState of one sequence", [](RnnRun* r) { r->pre_h.Resize({1, 1, 2}); },
       "rnn: PreState is {1,1,2} where [1, 2, H] is needed"},
      {"Out of hidden_size 3", [](RnnRun* r) { r->out.Resize({3, 2, 3}); },
       "rnn: Out is {3,2,3} where [3, 2, 2] is needed"},
      {"no layers", [](RnnRun* r) { r->p.num_layers = 0; }, "num_layers 0 must be at least 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The statement runs in a child process, so each case builds its own run there. The base is a
    // valid LSTM with T = 3, N = 2, input 3 and hidden 2, hence G = 8 and a W_ih of 8 x 3. The
    // kernel is armed on run.p directly, since run.Launch would bind again and discard the edit to
    // the record.
    EXPECT_DEATH(
        {
          RnnRun run({true, 1, 1, 3, 2, 3, 2}, 9);
          run.Bind();
          c.edit(&run);
          auto k = test::ArmKernel("rnn", kFloat, run.p);
          k->Launch();
        },
        test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

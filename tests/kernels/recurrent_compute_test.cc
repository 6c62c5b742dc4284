// The gru_unit, gru and lstm kernels from the registry against plain
// per-sequence recurrences in double: LoDs of mixed, equal, single, empty
// and no sequences, forwards and reversed, with and without initial states,
// peepholes and every activation name, at 1, 3 and 4 threads; the batch LoD
// on the work outputs; and the operand shapes refused on every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/recurrent.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/recurrent_reference.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using operators::GRUParam;
using operators::GRUUnitParam;
using operators::LstmParam;
using Offsets = std::vector<uint64_t>;
constexpr PrecisionType kFloat = PrecisionType::kFloat;
// The LoD tests index this with cases++ % 3. With four variants per LoD, variant v of LoD number l
// lands on (4 * l + v) % 3 = (l + v) % 3, so over the six LoDs each variant runs twice at each
// thread count. With three variants per LoD the index would reduce to v, tying each variant to one
// thread count.
constexpr int kThreads[] = {1, 3, 4};

// Each entry holds one offset more than it has sequences: {0, 1, 4} is sequences of 1 and 3 rows,
// {0, 2, 2, 5} has an empty one in the middle and {0} has none. An entry needs at least the
// leading 0, because the tests read lod.back() as the row count.
const std::vector<Offsets>& SequenceLoDs() {
  static const std::vector<Offsets> lods = {
      {0, 1, 4}, {0, 2, 6, 9}, {0, 3, 6}, {0, 5}, {0, 2, 2, 5}, {0},
  };
  return lods;
}

// Takes the vector by value, so a temporary from RandomFloats is scaled in place and the caller's
// own data is never touched.
std::vector<float> Scaled(std::vector<float> v, float s) {
  for (float& x : v) x *= s;
  return v;
}

// "identity" has no branch of its own: it and any unlisted name fall through to kIdentity. A
// misspelt name in the lstm table would go unnoticed, since the reference and the kernel both
// receive this result there; the gru kernel gets the string itself.
ActivationType Code(const std::string& name) {
  if (name == "sigmoid") return ActivationType::kSigmoid;
  if (name == "sigmoid_v2") return ActivationType::kSigmoidV2;
  if (name == "tanh") return ActivationType::kTanh;
  if (name == "tanh_v2") return ActivationType::kTanhV2;
  if (name == "relu") return ActivationType::kRelu;
  return ActivationType::kIdentity;
}

// Maps gru_unit's integer codes for the reference. Code 0 and codes outside 1 to 3 become
// identity, which the case with act 7 relies on.
ActivationType UnitCode(int32_t code) {
  switch (code) {
    case 1:
      return ActivationType::kSigmoid;
    case 2:
      return ActivationType::kTanh;
    case 3:
      return ActivationType::kRelu;
    default:
      return ActivationType::kIdentity;
  }
}

TEST(GRUUnitCompute, MatchesOneStepOfThePlainRecurrence) {
  // b is the number of rows and f the hidden width; act and gate_act are the raw codes the kernel
  // receives.
  struct Case {
    int b, f;
    bool bias, origin;
    int32_t act, gate_act;
  };
  // The last case has no rows, so its expected output is empty and the kernel must still launch
  // cleanly on {0, 12} input.
  const std::vector<Case> cases = {
      {1, 1, false, false, 2, 1}, {3, 7, true, true, 2, 1},  {4, 9, true, false, 3, 2},
      {2, 8, false, true, 0, 0},  {5, 33, true, false, 7, 3}, {0, 4, true, false, 2, 1},
  };
  test::ScopedDevice dev;
  // Incremented before each draw, so the four arrays of a case differ: the first case uses seeds 2
  // to 5, the next 6 to 9.
  int seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE("B " + std::to_string(c.b) + " F " + std::to_string(c.f));
    const int f = c.f;
    const std::vector<float> in = Scaled(test::RandomFloats(c.b * 3 * f, ++seed), 2.f);
    const std::vector<float> h = test::RandomFloats(c.b * f, ++seed);
    const std::vector<float> w = Scaled(test::RandomFloats(3 * f * f, ++seed), 0.5f);
    const std::vector<float> bias = test::RandomFloats(3 * f, ++seed);
    // The last argument is the direction, which has no meaning for a single step.
    const test::RefGruArgs args{f, UnitCode(c.act), UnitCode(c.gate_act), c.origin, false};
    std::vector<double> want;
    for (int i = 0; i < c.b; ++i) {
      std::vector<double> x(3 * f), prev(h.begin() + i * f, h.begin() + (i + 1) * f);
      // The bias is folded into the input here because RefGruStep takes none. The sum is formed in
      // float and then widened to double.
      for (int j = 0; j < 3 * f; ++j) x[j] = in[i * 3 * f + j] + (c.bias ? bias[j] : 0.f);
      const std::vector<double> out = test::RefGruStep(x.data(), w, prev, args);
      want.insert(want.end(), out.begin(), out.end());
    }
    // The expected values are computed once per case. The tensors are built anew for each thread
    // count, so one run cannot pass on values left by another.
    for (int threads : {1, 3, 4}) {
      dev.Threads(threads);
      TensorZent input, hidden_prev, weight, b, gate, reset, hidden;
      test::SetTensor(&input, {c.b, 3 * f}, in);
      test::SetTensor(&hidden_prev, {c.b, f}, h);
      test::SetTensor(&weight, {f, 3 * f}, w);
      test::SetTensor(&b, {1, 3 * f}, bias);
      // All three outputs are shaped, but only hidden is compared with the reference.
      test::PrepareOutput(&gate, {c.b, 3 * f});
      test::PrepareOutput(&reset, {c.b, f});
      test::PrepareOutput(&hidden, {c.b, f});
      GRUUnitParam p;
      p.input = &input;
      p.hidden_prev = &hidden_prev;
      p.weight = &weight;
      // A null bias stands for no bias, matching the 0.f added to the reference input above; the
      // tensor b is filled either way.
      p.bias = c.bias ? &b : nullptr;
      p.gate = &gate;
      p.reset_hidden_prev = &reset;
      p.hidden = &hidden;
      // The kernel gets the integers while the reference got UnitCode's enums, so the comparison
      // also pins how the kernel reads the codes.
      p.activation = c.act;
      p.gate_activation = c.gate_act;
      p.origin_mode = c.origin;
      auto k = test::ArmKernel("gru_unit", kFloat, p);
      // ASSERT_NE leaves the test body on failure, so a kernel that was not created is never
      // launched.
      ASSERT_NE(k, nullptr);
      k->Launch();
      EXPECT_TRUE(test::ExpectNear(want, test::Values<float>(hidden), 1e-4)) << threads;
    }
  }
  dev.Threads(1);
}

// p holds raw pointers to the tensors beside it. The struct must therefore stay where it was
// filled and outlive the launch; a copy would still point into the original.
struct GruTensors {
  TensorZent input, h0, weight, bias, batch_gate, reset, batch_hidden, hidden;
  GRUParam p;
};

// Binds a full set of gru operands for one LoD. An empty h0 or bias vector means the operand is
// absent and leaves its pointer null. With the LoD {0} an initial state has 0 * f values, so H0 is
// null there even in the variants that ask for one.
void FillGru(GruTensors* t, const Offsets& lod, int f, const std::vector<float>& in,
             const std::vector<float>& h0, const std::vector<float>& w,
             const std::vector<float>& bias) {
  const int64_t rows = static_cast<int64_t>(lod.back());
  test::SetTensor(&t->input, {rows, 3 * f}, in);
  t->input.set_lod({lod});
  if (!h0.empty()) test::SetTensor(&t->h0, {static_cast<int64_t>(lod.size()) - 1, f}, h0);
  test::SetTensor(&t->weight, {f, 3 * f}, w);
  if (!bias.empty()) test::SetTensor(&t->bias, {1, 3 * f}, bias);
  test::PrepareOutput(&t->hidden, {rows, f});
  t->p.input = &t->input;
  t->p.h0 = h0.empty() ? nullptr : &t->h0;
  t->p.weight = &t->weight;
  t->p.bias = bias.empty() ? nullptr : &t->bias;
  // These three outputs are bound without a shape. The test reads the dims and LoD of batch_gate
  // after the launch, so they must come from the run itself.
  t->p.batch_gate = &t->batch_gate;
  t->p.batch_reset_hidden_prev = &t->reset;
  t->p.batch_hidden = &t->batch_hidden;
  t->p.hidden = &t->hidden;
}

// Variant 0 is forward without H0 or bias; 1 is reversed with bias and origin_mode; 2 is forward
// with H0, bias and origin_mode; 3 is reversed with H0 and bias at F 9 instead of 4.
TEST(GRUCompute, MatchesThePlainRecurrenceOverLoDs) {
  struct Names {
    const char* node;
    const char* gate;
  };
  const std::vector<Names> names = {
      {"tanh", "sigmoid"}, {"relu", "sigmoid"}, {"identity", "tanh"}, {"sigmoid", "identity"}};
  test::ScopedDevice dev;
  int seed = 10, cases = 0;
  for (const Offsets& lod : SequenceLoDs()) {
    for (int variant = 0; variant < 4; ++variant) {
      const bool reverse = variant % 2 == 1, with_h0 = variant >= 2;
      // seed moves with the number of draws, so it also picks the activation pair. The first case
      // has seed 10 and takes index 2; after two draws variant 1 takes (12 + 1) % 4 = 1. One LoD
      // makes 2 + 3 + 4 + 4 = 13 draws, which shifts every variant by one pair at the next LoD.
      // Adding or removing a draw changes this rotation.
      const Names n = names[(seed + variant) % names.size()];
      const int f = variant == 3 ? 9 : 4;
      const bool origin = variant == 1 || variant == 2;
      SCOPED_TRACE("lod of " + std::to_string(lod.size() - 1) + " ending " +
                   std::to_string(lod.back()) + " variant " + std::to_string(variant) + " " +
                   n.node + "/" + n.gate);
      const int64_t rows = static_cast<int64_t>(lod.back());
      const int64_t seqs = static_cast<int64_t>(lod.size()) - 1;
      const std::vector<float> in = Scaled(test::RandomFloats(rows * 3 * f, ++seed), 2.f);
      const std::vector<float> h0 = with_h0 ? test::RandomFloats(seqs * f, ++seed)
                                            : std::vector<float>{};
      const std::vector<float> w = Scaled(test::RandomFloats(3 * f * f, ++seed), 0.5f);
      const std::vector<float> bias = variant == 0 ? std::vector<float>{}
                                                   : test::RandomFloats(3 * f, ++seed);
      const test::RefGruArgs args{f, Code(n.node), Code(n.gate), origin, reverse};
      const std::vector<double> want = test::RefGruSequences(in, lod, w, bias, h0, args);
      // One thread count per case, all three over the table.
      {
        const int threads = kThreads[cases++ % 3];
        dev.Threads(threads);
        GruTensors t;
        FillGru(&t, lod, f, in, h0, w, bias);
        // The gru record takes activation names, so the kernel's own parsing is tested against
        // Code.
        t.p.activation = n.node;
        t.p.gate_activation = n.gate;
        t.p.is_reverse = reverse;
        t.p.origin_mode = origin;
        auto k = test::ArmKernel("gru", kFloat, t.p);
        ASSERT_NE(k, nullptr);
        k->Launch();
        EXPECT_TRUE(test::ExpectNear(want, test::Values<float>(t.hidden), 1e-4)) << threads;
        // Fatal on failure because the next line indexes level 0. The last offset there must be
        // the row count, for instance 4 for {0, 1, 4}.
        ASSERT_EQ(t.batch_gate.lod().size(), 3u);
        EXPECT_EQ(t.batch_gate.lod()[0].back(), lod.back());
        EXPECT_EQ(t.batch_hidden.lod(), t.batch_gate.lod());
        EXPECT_EQ(t.batch_gate.dims(), DDim({rows, 3 * f}));
      }
    }
  }
  dev.Threads(1);
}

// The same rule as for GruTensors holds: p points into this object, so it must not be copied or
// moved once filled.
struct LstmTensors {
  TensorZent input, weight, bias, h0, c0, hidden, cell, batch_gate, cell_pre_act;
  LstmParam p;
};

// H0 and C0 are optional independently of each other, an empty vector leaving the pointer null.
// The bias is always bound, and its length follows use_peepholes: 4F values without, 7F with.
void FillLstm(LstmTensors* t, const Offsets& lod, int f, const std::vector<float>& in,
              const std::vector<float>& w, const std::vector<float>& bias,
              const std::vector<float>& h0, const std::vector<float>& c0) {
  const int64_t rows = static_cast<int64_t>(lod.back());
  const int64_t seqs = static_cast<int64_t>(lod.size()) - 1;
  test::SetTensor(&t->input, {rows, 4 * f}, in);
  t->input.set_lod({lod});
  test::SetTensor(&t->weight, {f, 4 * f}, w);
  test::SetTensor(&t->bias, {1, static_cast<int64_t>(bias.size())}, bias);
  if (!h0.empty()) test::SetTensor(&t->h0, {seqs, f}, h0);
  if (!c0.empty()) test::SetTensor(&t->c0, {seqs, f}, c0);
  test::PrepareOutput(&t->hidden, {rows, f});
  test::PrepareOutput(&t->cell, {rows, f});
  t->p.Input = &t->input;
  t->p.Weight = &t->weight;
  t->p.Bias = &t->bias;
  t->p.H0 = h0.empty() ? nullptr : &t->h0;
  t->p.C0 = c0.empty() ? nullptr : &t->c0;
  t->p.Hidden = &t->hidden;
  t->p.Cell = &t->cell;
  t->p.BatchGate = &t->batch_gate;
  t->p.BatchCellPreAct = &t->cell_pre_act;
}

// Variant 0 has peepholes and no initial states, 1 is reversed with C0 alone and no peepholes, and
// 2 and 3 have peepholes and both states, 3 being reversed at F 9.
TEST(LstmCompute, MatchesThePlainRecurrenceOverLoDs) {
  struct Acts {
    const char* candidate;
    const char* gate;
    const char* cell;
  };
  const std::vector<Acts> acts = {{"tanh", "sigmoid", "tanh"},
                                  {"relu", "sigmoid_v2", "tanh_v2"},
                                  {"tanh_v2", "sigmoid", "relu"},
                                  {"sigmoid", "tanh", "sigmoid_v2"}};
  test::ScopedDevice dev;
  int seed = 50, cases = 0;
  for (const Offsets& lod : SequenceLoDs()) {
    for (int variant = 0; variant < 4; ++variant) {
      const bool reverse = variant % 2 == 1, peepholes = variant != 1;
      const bool with_h0 = variant >= 2, with_c0 = variant != 0;
      // As in the gru test the draws drive the choice: 3 + 4 + 5 + 5 = 17 per LoD, again one step
      // on modulo 4.
      const Acts a = acts[(seed + variant) % acts.size()];
      const int f = variant == 3 ? 9 : 4;
      SCOPED_TRACE("lod of " + std::to_string(lod.size() - 1) + " ending " +
                   std::to_string(lod.back()) + " variant " + std::to_string(variant) + " " +
                   a.candidate + "/" + a.gate + "/" + a.cell);
      const int64_t rows = static_cast<int64_t>(lod.back());
      const int64_t seqs = static_cast<int64_t>(lod.size()) - 1;
      const std::vector<float> in = Scaled(test::RandomFloats(rows * 4 * f, ++seed), 2.f);
      const std::vector<float> w = Scaled(test::RandomFloats(4 * f * f, ++seed), 0.5f);
      // Peepholes add three vectors of F values behind the four gate columns: 7 * 4 = 28 values in
      // variant 0 against 4 * 4 = 16 in variant 1.
      const std::vector<float> bias = test::RandomFloats((peepholes ? 7 : 4) * f, ++seed);
      const std::vector<float> h0 =
          with_h0 ? test::RandomFloats(seqs * f, ++seed) : std::vector<float>{};
      const std::vector<float> c0 =
          with_c0 ? test::RandomFloats(seqs * f, ++seed) : std::vector<float>{};
      // The arguments are positional and the three activations share a type, so swapping them
      // would compile and compare against the wrong recurrence.
      const test::RefLstmArgs args{f,         Code(a.candidate), Code(a.gate), Code(a.cell),
                                   peepholes, reverse};
      const test::RefLstmResult want = test::RefLstmSequences(in, lod, w, bias, h0, c0, args);
      // One thread count per case, all three over the table.
      {
        const int threads = kThreads[cases++ % 3];
        dev.Threads(threads);
        LstmTensors t;
        FillLstm(&t, lod, f, in, w, bias, h0, c0);
        t.p.use_peepholes = peepholes;
        t.p.is_reverse = reverse;
        t.p.candidate_activation = Code(a.candidate);
        t.p.gate_activation = Code(a.gate);
        t.p.cell_activation = Code(a.cell);
        auto k = test::ArmKernel("lstm", kFloat, t.p);
        ASSERT_NE(k, nullptr);
        k->Launch();
        EXPECT_TRUE(test::ExpectNear(want.hidden, test::Values<float>(t.hidden), 1e-4)) << threads;
        EXPECT_TRUE(test::ExpectNear(want.cell, test::Values<float>(t.cell), 1e-4)) << threads;
        ASSERT_EQ(t.batch_gate.lod().size(), 3u);
        // The batch gate and the pre-activation cell are checked for shape only, not for values.
        EXPECT_EQ(t.batch_gate.dims(), DDim({rows, 4 * f}));
        EXPECT_EQ(t.cell_pre_act.dims(), DDim({rows, f}));
      }
    }
  }
  dev.Threads(1);
}

// Each block starts from valid operands and spoils one. The kernel is created outside
// EXPECT_DEATH, so the fatal message has to come from Launch and not from setting up.
TEST(RecurrentComputeDeathTest, OperandShapesAreCheckedEveryRun) {
  const Offsets lod = {0, 2, 5};
  const int f = 2;
  const std::vector<float> in3(5 * 3 * f, 0.5f), in4(5 * 4 * f, 0.5f);
  const std::vector<float> w3(3 * f * f, 0.1f), w4(4 * f * f, 0.1f), b4(4 * f, 0.f);
  // With two sequences, seq_rows is a valid initial state of {2, 2}; three_rows has one row too
  // many.
  const std::vector<float> seq_rows(2 * f, 0.f), three_rows(3 * f, 0.f);

  // gru: H0 rows must be the sequences.
  {
    GruTensors t;
    // H0 is first bound with valid rows because an empty vector would leave p.h0 null, and the
    // replacement below would then never be seen.
    FillGru(&t, lod, f, in3, seq_rows, w3, {});
    test::SetTensor(&t.h0, {3, f}, three_rows);
    auto k = test::ArmKernel("gru", kFloat, t.p);
    // The pattern is a regular expression, so braces and brackets are escaped.
    EXPECT_DEATH(k->Launch(), "gru H0 is \\{3,2\\} where \\[2, 2\\] is needed");
  }
  // gru: a LoD past the rows.
  {
    GruTensors t;
    FillGru(&t, lod, f, in3, {}, w3, {});
    // The input still has 5 rows, while the offsets now end at 7.
    t.input.set_lod({{0, 2, 7}});
    auto k = test::ArmKernel("gru", kFloat, t.p);
    EXPECT_DEATH(k->Launch(), "the last offset is not the row count");
  }
  // gru: int8 weights under the float kernel.
  {
    GruTensors t;
    FillGru(&t, lod, f, in3, {}, w3, {});
    t.weight.Resize({f, 3 * f});
    // The shape is unchanged, but 12 int8 elements take 12 bytes where 12 floats need 48.
    t.weight.mutable_data<int8_t>();
    auto k = test::ArmKernel("gru", kFloat, t.p);
    EXPECT_DEATH(k->Launch(), "gru Weight \\{2,6\\} holds fewer bytes than its elements");
  }
  // lstm: Input rows of 18 for a [4, 16] Weight, and C0 rows.
  {
    LstmTensors t;
    FillLstm(&t, lod, f, in4, w4, b4, {}, {});
    // Rows become 4 * 2 + 2 = 10 wide, while the {2, 8} weight calls for 8.
    test::SetTensor(&t.input, {5, 4 * f + 2}, std::vector<float>(5 * (4 * f + 2), 0.f));
    auto k = test::ArmKernel("lstm", kFloat, t.p);
    EXPECT_DEATH(k->Launch(), "lstm: Input is \\{5,10\\} where rows of 8 are needed");
  }
  {
    LstmTensors t;
    // C0 is passed in so that p.C0 is not null; its tensor is then replaced by one of three rows.
    FillLstm(&t, lod, f, in4, w4, b4, {}, seq_rows);
    test::SetTensor(&t.c0, {3, f}, three_rows);
    auto k = test::ArmKernel("lstm", kFloat, t.p);
    EXPECT_DEATH(k->Launch(), "lstm C0 is");
  }
  {
    LstmTensors t;
    FillLstm(&t, lod, f, in4, w4, b4, {}, {});
    // lstm refuses identity as a gate, although the gru test above runs it as one.
    t.p.gate_activation = ActivationType::kIdentity;
    auto k = test::ArmKernel("lstm", kFloat, t.p);
    EXPECT_DEATH(k->Launch(), "unsupport activation type:0");
  }
  // gru_unit: HiddenPrev rows must be the Input rows, Bias 3F values.
  {
    TensorZent input, h, w, bias, gate, reset, hidden;
    test::SetTensor(&input, {3, 3 * f}, std::vector<float>(3 * 3 * f, 0.f));
    // Two rows here against three in the input. The message blames Input, taking the needed row
    // count from HiddenPrev.
    test::SetTensor(&h, {2, f}, seq_rows);
    test::SetTensor(&w, {f, 3 * f}, w3);
    test::SetTensor(&bias, {1, 2 * f}, std::vector<float>(2 * f, 0.f));
    GRUUnitParam p;
    p.input = &input;
    p.hidden_prev = &h;
    p.weight = &w;
    p.gate = &gate;
    p.reset_hidden_prev = &reset;
    p.hidden = &hidden;
    auto k = test::ArmKernel("gru_unit", kFloat, p);
    EXPECT_DEATH(k->Launch(), "gru_unit Input is \\{3,6\\} where \\[2, 6\\] is needed");
    // The row counts have to agree before the bias is tried, or the Input message would come up
    // again. The bias then has 2F = 4 values where 3F = 6 are needed.
    test::SetTensor(&h, {3, f}, three_rows);
    p.bias = &bias;
    auto with_bias = test::ArmKernel("gru_unit", kFloat, p);
    EXPECT_DEATH(with_bias->Launch(), "gru_unit Bias must hold one value per gate column");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// The int8 gru and lstm kernels from the registry against a plain
// recurrence run step by step from the kernel's own previous states: each
// step's hidden product quantises the states of the sequences active at
// that step as one block (quantize_rows_dynamic), multiplies by the int8
// weight and scales column j by its own weight scale. LoDs of mixed and
// equal lengths, forwards and reversed, with and without initial states,
// at 1, 3 and 4 threads; and the int8 checks with their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "operators/params/recurrent.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"
#include "tests/support/recurrent_int8_reference.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using operators::GRUParam;
using operators::LstmParam;
using Offsets = std::vector<uint64_t>;
using test::BlockProduct;
using test::QuantiseBlock;
using test::Quantised;
using test::RefSequences;
using test::RefSigmoid;
using test::RowOf;
constexpr PrecisionType kInt8 = PrecisionType::kInt8;

// SmallInts returns whole numbers as floats, so the cast is exact. The range is symmetric and
// leaves out -128.
std::vector<int8_t> Int8s(size_t n, uint32_t seed) {
  std::vector<int8_t> v;
  for (float x : test::SmallInts(n, seed, -127, 127)) v.push_back(static_cast<int8_t>(x));
  return v;
}

// frame is the hidden width F, initial decides whether the initial states are bound, and bits
// becomes the kernel's bit_length.
struct Case {
  std::vector<uint64_t> lod;
  int frame;
  bool reverse, initial;
  int bits;
};

// Both tests walk this table. No sequence in it is empty, and the bit lengths 8, 5 and 3 all lie
// within the [2, 8] that the kernel accepts.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {{0, 1, 4}, 4, false, false, 8}, {{0, 2, 6, 9}, 9, true, true, 8},
      {{0, 3, 6}, 1, false, true, 5},  {{0, 2, 6, 9}, 5, false, true, 8},
      {{0, 4, 5}, 8, true, false, 3},
  };
  return cases;
}

// The kernel runs first and its outputs are then fed to the reference. Each step is thus judged
// from the same previous state, and a rounding difference in one step cannot shift the
// quantisation of later steps and grow along the sequence.
TEST(GRUComputeInt8, MatchesTheBlockQuantisedRecurrence) {
  test::ScopedDevice dev;
  uint32_t seed = 3;
  int run = 0;
  for (const Case& c : Cases()) {
    const int f = c.frame;
    const size_t seqs = c.lod.size() - 1;
    const int64_t rows = static_cast<int64_t>(c.lod.back());
    const std::vector<float> in = test::RandomFloats(rows * 3 * f, ++seed, -2.f, 2.f);
    // Drawn even when the case has no initial state; c.initial then keeps H0 unbound and tells the
    // reference to do without it.
    const std::vector<float> h0 = test::RandomFloats(seqs * f, ++seed);
    const std::vector<int8_t> w = Int8s(3 * f * f, ++seed);
    // One scale for each of the 3F weight columns. The largest weight is about 127 * 0.02 = 2.54
    // in real terms.
    const std::vector<float> ws = test::RandomFloats(3 * f, ++seed, 0.002f, 0.02f);
    const std::vector<float> bias = test::RandomFloats(3 * f, ++seed);
    SCOPED_TRACE("F " + std::to_string(f) + " rows " + std::to_string(rows));
    // The five cases run at 1, 3, 4, 1 and 3 threads.
    const int threads = std::vector<int>{1, 3, 4}[run++ % 3];
    dev.Threads(threads);

    TensorZent input, h0t, weight, b, batch_gate, reset, batch_hidden, hidden;
    test::SetTensor(&input, {rows, 3 * f}, in);
    input.set_lod({c.lod});
    test::SetTensor(&h0t, {static_cast<int64_t>(seqs), f}, h0);
    test::SetTensor(&weight, {f, 3 * f}, w);
    test::SetTensor(&b, {1, 3 * f}, bias);
    test::PrepareOutput(&hidden, {rows, f});
    // The activations and origin_mode are left at the record's defaults, and the reference is
    // given no setting for them. The two must agree, so a changed default would show up here as a
    // mismatch.
    GRUParam p;
    p.input = &input;
    p.h0 = c.initial ? &h0t : nullptr;
    p.weight = &weight;
    p.bias = &b;
    p.batch_gate = &batch_gate;
    p.batch_reset_hidden_prev = &reset;
    p.batch_hidden = &batch_hidden;
    p.hidden = &hidden;
    p.is_reverse = c.reverse;
    p.enable_int8 = true;
    p.weight_scale = ws;
    p.bit_length = c.bits;
    auto k = test::ArmKernel("gru", kInt8, p);
    ASSERT_NE(k, nullptr);
    k->Launch();

    const std::vector<float> got = test::Values<float>(hidden);
    // The reset states are an input to the reference as well as something it checks, like the
    // hidden states.
    const std::vector<float> got_reset = test::Values<float>(reset);
    std::vector<double> want, want_reset;
    // The batch LoD exists only after the launch, since nothing in the test sets it. The braces
    // are positional: width, direction, initial states, bits.
    test::RefGruInt8Steps(in, c.lod, w, ws, bias, h0, got, got_reset, batch_gate.lod().at(1),
                          {f, c.reverse, c.initial, c.bits}, &want, &want_reset);
    // Held to a tighter bound than the hidden states.
    EXPECT_TRUE(test::ExpectNear(want_reset, got_reset, 1e-5)) << threads << " threads";
    EXPECT_TRUE(test::ExpectNear(want, got, 1e-4)) << threads << " threads";
  }
}

TEST(LstmComputeInt8, MatchesTheBlockQuantisedRecurrence) {
  test::ScopedDevice dev;
  uint32_t seed = 50;
  int run = 0;
  for (const Case& c : Cases()) {
    const int f = c.frame;
    const size_t seqs = c.lod.size() - 1;
    const int64_t rows = static_cast<int64_t>(c.lod.back());
    // Tied to the bit length: the three 8-bit cases use peepholes, the 5-bit and 3-bit ones do
    // not. The bias follows, with 7 * 9 = 63 values in the second case and 4 * 1 = 4 in the third.
    const bool peepholes = c.bits == 8;
    const std::vector<float> in = test::RandomFloats(rows * 4 * f, ++seed, -2.f, 2.f);
    const std::vector<float> h0 = test::RandomFloats(seqs * f, ++seed);
    const std::vector<float> c0 = test::RandomFloats(seqs * f, ++seed);
    const std::vector<int8_t> w = Int8s(4 * f * f, ++seed);
    const std::vector<float> ws = test::RandomFloats(4 * f, ++seed, 0.002f, 0.02f);
    const std::vector<float> bias = test::RandomFloats((peepholes ? 7 : 4) * f, ++seed);
    SCOPED_TRACE("F " + std::to_string(f) + " rows " + std::to_string(rows));
    const int threads = std::vector<int>{1, 3, 4}[run++ % 3];
    dev.Threads(threads);

    // Unlike the gru test, this one shapes none of the outputs itself, hidden and cell included.
    TensorZent input, h0t, c0t, weight, b, hidden, cell, batch_gate, pre_act;
    test::SetTensor(&input, {rows, 4 * f}, in);
    input.set_lod({c.lod});
    test::SetTensor(&h0t, {static_cast<int64_t>(seqs), f}, h0);
    test::SetTensor(&c0t, {static_cast<int64_t>(seqs), f}, c0);
    test::SetTensor(&weight, {f, 4 * f}, w);
    test::SetTensor(&b, {1, static_cast<int64_t>(bias.size())}, bias);
    LstmParam p;
    p.Input = &input;
    p.Weight = &weight;
    p.Bias = &b;
    p.H0 = c.initial ? &h0t : nullptr;
    p.C0 = c.initial ? &c0t : nullptr;
    p.Hidden = &hidden;
    p.Cell = &cell;
    p.BatchGate = &batch_gate;
    p.BatchCellPreAct = &pre_act;
    p.use_peepholes = peepholes;
    p.is_reverse = c.reverse;
    // RefLstmInt8Args carries no activations, so these three must stay in step with what the
    // reference computes.
    p.gate_activation = ActivationType::kSigmoid;
    p.cell_activation = ActivationType::kTanh;
    p.candidate_activation = ActivationType::kTanh;
    p.enable_int8 = true;
    p.weight_scale = ws;
    p.bit_length = c.bits;
    auto k = test::ArmKernel("lstm", kInt8, p);
    ASSERT_NE(k, nullptr);
    k->Launch();

    const std::vector<float> got_h = test::Values<float>(hidden);
    const std::vector<float> got_c = test::Values<float>(cell);
    // Peepholes sit between direction and initial states here, unlike in the gru arguments. All
    // three are bools, so a wrong order would still compile.
    test::RefLstmInt8Args args{f, c.reverse, peepholes, c.initial, c.bits};
    std::vector<double> want_h, want_c;
    // Both the hidden and the cell states of the kernel go in as previous states, and both are
    // checked below.
    test::RefLstmInt8Steps(in, c.lod, w, ws, bias, h0, c0, got_h, got_c, args, &want_h, &want_c);
    EXPECT_TRUE(test::ExpectNear(want_h, got_h, 1e-4)) << threads << " threads";
    EXPECT_TRUE(test::ExpectNear(want_c, got_c, 1e-4)) << threads << " threads";
  }
}

using GruEdit = void (*)(GRUParam*, TensorZent* weight);

// A valid int8 gru run (2 sequences of F 2, one scale per column) after the
// edit.
void RunFaultyGru(GruEdit edit) {
  // Three rows in sequences of 1 and 2, each 3F = 6 wide.
  TensorZent input, h0, weight, bg, reset, bh, hidden;
  test::SetTensor(&input, {3, 6}, std::vector<float>(18, 0.5f));
  input.set_lod({{0, 1, 3}});
  test::SetTensor(&h0, {2, 2}, std::vector<float>(4, 0.5f));
  test::SetTensor(&weight, {2, 6}, std::vector<int8_t>(12, 3));
  GRUParam p;
  p.input = &input;
  p.h0 = &h0;
  p.weight = &weight;
  p.batch_gate = &bg;
  p.batch_reset_hidden_prev = &reset;
  p.batch_hidden = &bh;
  p.hidden = &hidden;
  p.enable_int8 = true;
  p.weight_scale = std::vector<float>(6, 0.01f);
  // Runs once everything is bound and before the kernel is made, so an edit can spoil any field.
  // Changes to the weight tensor are seen through p.weight.
  edit(&p, &weight);
  // Creation and launch both happen inside the caller's EXPECT_DEATH.
  test::ArmKernel("gru", kInt8, p)->Launch();
}

TEST(RecurrentInt8DeathTest, TheInt8ChecksInOrder) {
  struct Fault {
    std::string label;
    GruEdit edit;
    std::string fatal;
  };
  // Each edit breaks one condition of an otherwise valid run. {2, 6, 1} keeps the 12 elements and
  // changes only the rank, and pop_back leaves 5 scales for 6 columns. The lambdas capture
  // nothing, which is what lets them convert to the GruEdit function pointer.
  const std::vector<Fault> faults = {
      {"int8 not enabled", [](GRUParam* p, TensorZent*) { p->enable_int8 = false; },
       "Check failed: param.enable_int8"},
      {"weight of rank 3", [](GRUParam*, TensorZent* w) { w->Resize({2, 6, 1}); },
       "Check failed: (weight->dims().size() == 2): 3!==2"},
      {"five scales", [](GRUParam* p, TensorZent*) { p->weight_scale.pop_back(); },
       "Check failed: (param.weight_scale.size() == weight->dims()[1]): 5!==6"},
      {"float weight",
       [](GRUParam*, TensorZent* w) { test::SetTensor(w, {2, 6}, std::vector<float>(12, 0.f)); },
       "Precision Error: The precision of quantized gru's weights should be int8_t, but it is 1"},
      {"bit_length 9", [](GRUParam* p, TensorZent*) { p->bit_length = 9; },
       "bit_length in [2, 8], not 9"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.label);
    // The messages contain parentheses, brackets and dots, which a regular expression would
    // otherwise read as operators.
    EXPECT_DEATH(RunFaultyGru(fault.edit), test::LiteralPattern(fault.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// The GRU and LSTM steps over a block of rows against plain double loops:
// frame sizes around the 8-float vector step, one to eight rows, every
// activation code they take, with and without a previous state, on guarded
// buffers at 1, 3 and 4 threads; the rnn layer's cells (gate orders [i, f,
// c~, o] and [r, u, c~]); and the activation names and codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/arm/math/recurrent/gru_cell.h"
#include "backends/arm/math/recurrent/lstm_cell.h"
#include "backends/arm/math/recurrent/rnn_activation.h"
#include "backends/arm/math/recurrent/rnn_gru_cell.h"
#include "core/context.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/recurrent_reference.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

namespace math = arm::math;
using test::Guard;
using test::GuardedBuffer;
using test::RefRecurrentAct;

// Compares the GRU and LSTM steps with references that do the recurrence in double, one row and
// one unit at a time. The references define the memory layout: gate values for a row lie side by
// side and are overwritten by their activated values, and a null previous state stands for zeros.
// Each test builds random inputs from a running seed, computes the reference, then runs the step
// on guarded copies because the step changes its gate input. Separate tests cover unsupported
// codes, saturating inputs and the rnn layer's own gate orders.
std::vector<float> Scaled(std::vector<float> v, float s) {
  for (float& x : v) x *= s;
  return v;
}

// gate holds b rows of 3 * f values; reset and output hold b rows of f.
struct GruResult {
  std::vector<float> gate, reset, output;
};

// Each row of gate_in is [update, reset, candidate], f values apiece. w starts with an f by 2f
// matrix for the two gates, followed at 2 * f * f by an f by f matrix for the candidate.
GruResult RefGru(const std::vector<float>& gate_in, const std::vector<float>& w,
                 const std::vector<float>* prev, int f, int b, ActivationType node,
                 ActivationType gate_act, bool origin) {
  GruResult r{gate_in, std::vector<float>(b * f), std::vector<float>(b * f)};
  for (int i = 0; i < b; ++i) {
    // Without a previous state h stays zero, so the gates depend on their inputs alone and the
    // reset state is zero.
    std::vector<double> h(f, 0.0), u(f), rs(f), rh(f);
    if (prev != nullptr) {
      for (int k = 0; k < f; ++k) h[k] = (*prev)[i * f + k];
    }
    for (int j = 0; j < f; ++j) {
      double xu = gate_in[i * 3 * f + j], xr = gate_in[i * 3 * f + f + j];
      for (int k = 0; k < f; ++k) {
        // Row k of the gate matrix belongs to previous unit k: its first f columns feed the update
        // gate, the next f the reset gate.
        xu += h[k] * w[k * 2 * f + j];
        xr += h[k] * w[k * 2 * f + f + j];
      }
      u[j] = RefRecurrentAct(xu, gate_act);
      rs[j] = RefRecurrentAct(xr, gate_act);
      rh[j] = rs[j] * h[j];
    }
    // A second pass is needed because each candidate sums over the reset state of all units, which
    // the first pass has to finish.
    for (int j = 0; j < f; ++j) {
      double xc = gate_in[i * 3 * f + 2 * f + j];
      for (int k = 0; k < f; ++k) xc += rh[k] * w[2 * f * f + k * f + j];
      const double c = RefRecurrentAct(xc, node);
      r.gate[i * 3 * f + j] = static_cast<float>(u[j]);
      r.gate[i * 3 * f + f + j] = static_cast<float>(rs[j]);
      r.gate[i * 3 * f + 2 * f + j] = static_cast<float>(c);
      r.reset[i * f + j] = static_cast<float>(rh[j]);
      // origin decides which side the update gate weighs. With u = 0.25, h = 4 and c = 8 it gives
      // 1 + 6 = 7; without it, 3 + 2 = 5.
      r.output[i * f + j] =
          static_cast<float>(origin ? u[j] * h[j] + (1 - u[j]) * c : (1 - u[j]) * h[j] + u[j] * c);
    }
  }
  return r;
}

TEST(GruCellStep, MatchesThePlainRecurrence) {
  const std::vector<ActivationType> codes = {ActivationType::kIdentity, ActivationType::kRelu,
                                             ActivationType::kSigmoid, ActivationType::kTanh};
  test::ScopedDevice dev;
  dev.Caches(32768, 262144, 0);
  for (int threads : {1, 3, 4}) {
    dev.Threads(threads);
    ARMContext ctx;
    // Restarted for each thread count, so a given case has the same number, data and codes at 1, 3
    // and 4 threads.
    int seed = 1;
    for (int f : {1, 7, 8, 9, 33}) {
      for (int b : {1, 3, 8}) {
        for (bool with_prev : {false, true}) {
          for (bool origin : {false, true}) {
            {
              const Guard guard = seed % 2 == 0 ? Guard::kAfter : Guard::kBefore;
              // Every case at one thread, every third also at 3 and 4.
            if (threads != 1 && seed % 3 != 0) {
              // The number advances for skipped cases too; otherwise the later ones would get
              // other data and codes.
              ++seed;
              continue;
            }
            // The node code changes with every case and the gate code every four, so 16
            // consecutive cases cover all pairs. Case 1 pairs relu with sigmoid.
            const ActivationType node = codes[seed % 4];
              const ActivationType gate_act = codes[(seed / 4 + 2) % 4];
              SCOPED_TRACE("F " + std::to_string(f) + " B " + std::to_string(b) + " prev " +
                           std::to_string(with_prev) + " origin " + std::to_string(origin) +
                           " codes " + std::to_string(static_cast<int>(node)) + "/" +
                           std::to_string(static_cast<int>(gate_act)));
              ++seed;
              const std::vector<float> gate_in = Scaled(test::RandomFloats(b * 3 * f, seed), 2.f);
              // Dividing by the square root of f keeps the sums over f weights from growing with
              // the frame size.
              const std::vector<float> w =
                  Scaled(test::RandomFloats(3 * f * f, seed + 1), 1.f / std::sqrt(f));
              const std::vector<float> prev = test::RandomFloats(b * f, seed + 2);
              const GruResult want =
                  RefGru(gate_in, w, with_prev ? &prev : nullptr, f, b, node, gate_act, origin);
              {
                // Fresh copies for each case: the gate buffer is both input and output, so gate_in
                // must stay intact.
                GuardedBuffer<float> gate(gate_in, guard), weight(w, guard), h(prev, guard);
                GuardedBuffer<float> reset(b * f, guard), out(b * f, guard);
                // Fills the outputs with a marker, so a value the step leaves unwritten does not
                // pass as a result.
                test::FillCanary(reset.data(), reset.size());
                test::FillCanary(out.data(), out.size());
                math::GruCellBuffers buf;
                buf.gate_weight = weight.data();
                // The candidate matrix begins right after the f by 2f gate matrix, at the offset
                // RefGru uses.
                buf.state_weight = weight.data() + 2 * f * f;
                buf.gate = gate.data();
                buf.reset_output = reset.data();
                buf.output = out.data();
                buf.prev_output = with_prev ? h.data() : nullptr;
                math::gru_cell_step(buf, f, b, node, gate_act, origin, &ctx);
                // Activated gates, reset state and output are all part of the result, so all three
                // are compared.
                EXPECT_TRUE(test::ExpectNear(want.gate, gate.ToVector(), 1e-4f)) << threads;
                EXPECT_TRUE(test::ExpectNear(want.reset, reset.ToVector(), 1e-4f)) << threads;
                EXPECT_TRUE(test::ExpectNear(want.output, out.ToVector(), 1e-4f)) << threads;
              }
            }
          }
        }
      }
    }
  }
}

TEST(GruCellStep, StagesRefuseOtherCodesAndStayFiniteAtLargeInputs) {
  const int f = 9, b = 2;
  std::vector<float> gate(b * 3 * f);
  // Inputs of 100 and -100 drive sigmoid and tanh into saturation, where a careless exponential
  // would overflow.
  for (size_t i = 0; i < gate.size(); ++i) gate[i] = i % 2 == 0 ? 100.f : -100.f;
  // -7 marks cells that have not been written, which the refusal check below looks for.
  std::vector<float> reset(b * f, -7.f), out(b * f, -7.f);
  math::GruCellBuffers buf;
  buf.gate = gate.data();
  buf.reset_output = reset.data();
  buf.output = out.data();
  const std::vector<float> before = gate;
  // A code the stage does not handle leaves the buffers untouched and does not abort, unlike the
  // LSTM step in the death test.
  math::gru_gates_activate(ActivationType::kSwish, buf, f, b);
  math::gru_output_blend(ActivationType::kSigmoidV2, false, buf, f, b);
  EXPECT_TRUE(test::BitEqual(before, gate));
  EXPECT_TRUE(test::BitEqual(std::vector<float>(b * f, -7.f), out));
  for (ActivationType code : {ActivationType::kSigmoid, ActivationType::kTanh}) {
    // The stages activate in place, so the second code needs the raw inputs back.
    gate = before;
    math::gru_gates_activate(code, buf, f, b);
    math::gru_output_blend(code, true, buf, f, b);
    // Sigmoid stays in [0, 1] and tanh in [-1, 1]. The bounds hold for the whole buffer because
    // the blend activates the candidate third that the gate stage leaves alone.
    const double lo = code == ActivationType::kSigmoid ? 0.0 : -1.0;
    for (float v : gate) {
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_GE(v, lo);
      EXPECT_LE(v, 1.0);
    }
    for (float v : out) EXPECT_TRUE(std::isfinite(v));
    // No previous state: the reset state is zero and the blend takes c alone.
    EXPECT_TRUE(test::BitEqual(std::vector<float>(b * f, 0.f), reset));
  }
}

// peepholes and prev_cell choose whether those pointers are passed. A clip of 0 turns clipping
// off.
struct LstmCase {
  bool peepholes, prev_cell;
  float clip;
  ActivationType cand, gate, cell;
};

// Works in place: gate enters as raw sums and leaves activated, so callers pass a copy. checks
// holds three runs of f peephole weights, for the input, forget and output gates; null means none.
void RefLstm(std::vector<float>* gate, const std::vector<float>* prev, const float* checks, int f,
             int b, const LstmCase& c, std::vector<float>* cell, std::vector<float>* cell_act,
             std::vector<float>* out) {
  for (int i = 0; i < b; ++i) {
    // A row is [candidate, input, forget, output], f values apiece.
    float* g = gate->data() + i * 4 * f;
    for (int j = 0; j < f; ++j) {
      const double cp = prev != nullptr ? (*prev)[i * f + j] : 0.0;
      const double pi = checks != nullptr ? checks[j] : 0.0;
      const double pf = checks != nullptr ? checks[f + j] : 0.0;
      const double po = checks != nullptr ? checks[2 * f + j] : 0.0;
      const double cand = RefRecurrentAct(g[j], c.cand);
      const double in = RefRecurrentAct(g[f + j] + cp * pi, c.gate);
      const double fg = RefRecurrentAct(g[2 * f + j] + cp * pf, c.gate);
      double cl = cand * in + cp * fg;
      // Clipping comes before the output gate and the cell activation, so both see the limited
      // cell. With clip 0.5, a cell of 0.8 goes on as 0.5.
      if (c.clip > 0) cl = std::min<double>(std::max<double>(cl, -c.clip), c.clip);
      // The output gate's peephole looks at the new cell, while the input and forget gates look at
      // the previous one.
      const double o = RefRecurrentAct(g[3 * f + j] + cl * po, c.gate);
      const double ca = RefRecurrentAct(cl, c.cell);
      g[j] = static_cast<float>(cand);
      g[f + j] = static_cast<float>(in);
      g[2 * f + j] = static_cast<float>(fg);
      g[3 * f + j] = static_cast<float>(o);
      (*cell)[i * f + j] = static_cast<float>(cl);
      (*cell_act)[i * f + j] = static_cast<float>(ca);
      (*out)[i * f + j] = static_cast<float>(o * ca);
    }
  }
}

TEST(LstmCellStep, MatchesThePlainRecurrence) {
  using A = ActivationType;
  const std::vector<LstmCase> cases = {
      {false, false, 0.f, A::kTanh, A::kSigmoid, A::kTanh},
      {true, true, 0.f, A::kTanh, A::kSigmoid, A::kTanh},
      {true, false, 0.f, A::kRelu, A::kSigmoidV2, A::kTanhV2},
      {false, true, 0.5f, A::kTanhV2, A::kSigmoid, A::kRelu},
      {true, true, 0.25f, A::kSigmoid, A::kTanh, A::kSigmoidV2},
  };
  test::ScopedDevice dev;
  int seed = 100;
  for (const LstmCase& c : cases) {
    for (int f : {1, 7, 8, 9, 33}) {
      for (int b : {1, 3, 8}) {
        // The larger scale pushes many gate inputs into the flat ends of sigmoid and tanh.
        for (float scale : {2.f, 100.f}) {
          // Subtracting the table's start from the case's address gives its index, which works
          // only while the loop holds a reference and not a copy.
          SCOPED_TRACE("case " + std::to_string(&c - cases.data()) + " F " + std::to_string(f) +
                       " B " + std::to_string(b) + " scale " + std::to_string(scale));
          ++seed;
          const std::vector<float> gate_in = Scaled(test::RandomFloats(b * 4 * f, seed), scale);
          const std::vector<float> prev = Scaled(test::RandomFloats(b * f, seed + 1), 2.f);
          const std::vector<float> checks = test::RandomFloats(3 * f, seed + 2);
          // want_gate starts as a copy of the raw input because RefLstm overwrites it.
          std::vector<float> want_gate = gate_in, want_cell(b * f), want_act(b * f),
                             want_out(b * f);
          RefLstm(&want_gate, c.prev_cell ? &prev : nullptr, c.peepholes ? checks.data() : nullptr,
                  f, b, c, &want_cell, &want_act, &want_out);
          for (int threads : {1, 3, 4}) {
            const Guard guard = threads == 3 ? Guard::kBefore : Guard::kAfter;
            // Rebuilt for each thread count, as the step overwrites the gate buffer.
            GuardedBuffer<float> gate(gate_in, guard), p(prev, guard), k(checks, guard);
            GuardedBuffer<float> cell(b * f, guard), act(b * f, guard), out(b * f, guard);
            math::LstmCellBuffers buf;
            buf.gate = gate.data();
            buf.prev_cell = c.prev_cell ? p.data() : nullptr;
            buf.cell = cell.data();
            buf.cell_act = act.data();
            buf.output = out.data();
            // The three peephole weights are consecutive runs of f values, in the order RefLstm
            // reads them.
            if (c.peepholes) {
              buf.check_i = k.data();
              buf.check_f = k.data() + f;
              buf.check_o = k.data() + 2 * f;
            }
            // The thread count is an argument here, whereas the GRU step is given a context.
            math::lstm_cell_step(buf, f, b, c.cand, c.gate, c.cell, threads, c.clip);
            EXPECT_TRUE(test::ExpectNear(want_gate, gate.ToVector(), 1e-4f)) << threads;
            EXPECT_TRUE(test::ExpectNear(want_cell, cell.ToVector(), 1e-4f)) << threads;
            EXPECT_TRUE(test::ExpectNear(want_act, act.ToVector(), 1e-4f)) << threads;
            EXPECT_TRUE(test::ExpectNear(want_out, out.ToVector(), 1e-4f)) << threads;
          }
        }
      }
    }
  }
}

TEST(RnnCells, MatchThePlainSteps) {
  test::ScopedDevice dev;
  dev.Caches(32768, 262144, 0);
  int seed = 200;
  for (int threads : {1, 3, 4}) {
    dev.Threads(threads);
    ARMContext ctx;
    for (int f : {1, 8, 9}) {
      for (int b : {1, 3}) {
        for (bool with_prev : {false, true}) {
          // Advances the seed and alternates the guard side in one expression, so the data below
          // already uses the new seed.
          const Guard guard = ++seed % 2 == 0 ? Guard::kAfter : Guard::kBefore;
          SCOPED_TRACE("F " + std::to_string(f) + " B " + std::to_string(b) + " prev " +
                       std::to_string(with_prev) + " threads " + std::to_string(threads));
          const std::vector<float> g3 = Scaled(test::RandomFloats(b * 3 * f, seed), 2.f);
          const std::vector<float> g4 = Scaled(test::RandomFloats(b * 4 * f, seed + 1), 2.f);
          const std::vector<float> w = test::RandomFloats(f * f, seed + 2);
          const std::vector<float> rb = test::RandomFloats(f, seed + 3);
          const std::vector<float> prev = test::RandomFloats(b * f, seed + 4);
          std::vector<double> gru_want(b * f), lstm_h(b * f), lstm_c(b * f);
          for (int i = 0; i < b; ++i) {
            for (int j = 0; j < f; ++j) {
              const double h = with_prev ? prev[i * f + j] : 0.0;
              // The bias is part of the recurrent sum even without a previous state, so the
              // candidate then still receives r * rb[j].
              double hn = rb[j];
              // Output unit j reads row j of w, the transpose of the layout in RefGru.
              for (int k = 0; k < f && with_prev; ++k) hn += prev[i * f + k] * w[j * f + k];
              // These cells put the reset gate first and the update gate second.
              const double r = RefRecurrentAct(g3[i * 3 * f + j], ActivationType::kSigmoid);
              const double u = RefRecurrentAct(g3[i * 3 * f + f + j], ActivationType::kSigmoid);
              // The reset gate scales the finished recurrent sum, bias included. RefGru instead
              // scales the previous state before the matrix product, so the two references are not
              // interchangeable.
              const double c = std::tanh(g3[i * 3 * f + 2 * f + j] + r * hn);
              // Here the update gate keeps the old state: u = 1 leaves h unchanged. This is the
              // origin form in RefGru.
              gru_want[i * f + j] = u * h + (1 - u) * c;
              const float* g = g4.data() + i * 4 * f;
              const double ig = RefRecurrentAct(g[j], ActivationType::kSigmoid);
              const double fg = RefRecurrentAct(g[f + j], ActivationType::kSigmoid);
              // The same random block serves as previous output for the GRU and as previous cell
              // for the LSTM. The candidate comes third in this row, after the input and forget
              // gates.
              const double cell = std::tanh(g[2 * f + j]) * ig + h * fg;
              lstm_c[i * f + j] = cell;
              lstm_h[i * f + j] = RefRecurrentAct(g[3 * f + j], ActivationType::kSigmoid) *
                                  std::tanh(cell);
            }
          }
          GuardedBuffer<float> gate(g3, guard), weight(w, guard), bias(rb, guard);
          GuardedBuffer<float> h(prev, guard), reset(b * f, guard), out(b * f, guard);
          test::FillCanary(reset.data(), reset.size());
          test::FillCanary(out.data(), out.size());
          math::RnnGruCellBuffers gb;
          gb.state_weight = weight.data();
          gb.reset_bias = bias.data();
          gb.gate = gate.data();
          // The step needs room for the reset state, but only the output is compared.
          gb.reset_output = reset.data();
          gb.output = out.data();
          gb.prev_output = with_prev ? h.data() : nullptr;
          math::rnn_gru_cell_step(&ctx, gb, f, b);
          EXPECT_TRUE(test::ExpectNear(gru_want, out.ToVector(), 1e-5)) << "gru";

          GuardedBuffer<float> gate4(g4, guard), cell(b * f, guard), act(b * f, guard);
          GuardedBuffer<float> hout(b * f, guard);
          math::LstmCellBuffers lb;
          lb.gate = gate4.data();
          lb.prev_cell = with_prev ? h.data() : nullptr;
          lb.cell = cell.data();
          lb.cell_act = act.data();
          lb.output = hout.data();
          // The V2 codes are held to the plain tanh and sigmoid of the reference, within 1e-5.
          // Clip 0 leaves the cell unlimited.
          math::rnn_lstm_cell_step(lb, f, b, ActivationType::kTanhV2, ActivationType::kSigmoidV2,
                                   ActivationType::kTanhV2, threads, 0.f);
          EXPECT_TRUE(test::ExpectNear(lstm_c, cell.ToVector(), 1e-5)) << "lstm cell";
          EXPECT_TRUE(test::ExpectNear(lstm_h, hout.ToVector(), 1e-5)) << "lstm hidden";
        }
      }
    }
  }
}

TEST(RecurrentActivationDeathTest, NamesAndCodes) {
  EXPECT_EQ(math::get_gru_act_type("sigmoid"), ActivationType::kSigmoid);
  EXPECT_EQ(math::get_gru_act_type("tanh"), ActivationType::kTanh);
  EXPECT_EQ(math::get_gru_act_type("relu"), ActivationType::kRelu);
  EXPECT_EQ(math::get_gru_act_type("identity"), ActivationType::kIdentity);
  // Names are matched with case, and an unknown one aborts.
  EXPECT_DEATH(math::get_gru_act_type("Sigmoid"), "unsupported activation type: Sigmoid");
  float x = 1.f;
  // Identity is a valid GRU name and code, yet the general activation refuses it, and its number 0
  // appears in the message.
  EXPECT_DEATH(math::activation(&x, &x, 1, ActivationType::kIdentity, 1),
               "unsupport activation type:0");
  // One unit and one row need four gate values and a single value in each other buffer.
  std::vector<float> gate(4, 0.f), cell(1), act(1), out(1);
  math::LstmCellBuffers buf{gate.data(), nullptr, cell.data(), act.data(), out.data()};
  // Identity as the gate code aborts here, although the GRU step accepts it for its gates.
  EXPECT_DEATH(math::lstm_cell_step(buf, 1, 1, ActivationType::kTanh, ActivationType::kIdentity,
                                    ActivationType::kTanh, 1, 0.f),
               "unsupport activation type:0");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

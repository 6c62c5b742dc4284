// The recurrent models end to end through the public predictor: x [T, I]
// with a LoD set by the application -> fc -> lstm (peepholes), gru (from
// H0) or gru_unit, against the plain recurrences in double, at 1 and 4
// threads; the outputs carry the input's LoD and a second run with another
// LoD is right. The int8 lstm and gru run against the block-quantised
// references started at every step from the fetched states.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/recurrent_int8_reference.h"
#include "tests/support/recurrent_reference.h"
#include "tests/support/scoped_device.h"
#include "tools/networks/recurrent_models.h"

namespace morvik {
namespace zent {
namespace {

namespace nw = networks;
using zent_api_dranex::CreateMorvikPredictor;
using zent_api_dranex::MobileConfig;
using zent_api_dranex::MorvikPredictor;
using Offsets = std::vector<uint64_t>;

// The two widths differ, so a kernel or reference that swaps input width and frame size gets the
// wrong shape instead of a chance match.
constexpr int kInput = 5, kFrame = 6;

// The fc projection of x [rows, I] in double, then rounded to float as the
// layer hands it on.
std::vector<float> Project(const nw::RecurrentModel& m, const std::vector<float>& x) {
  // One projected row holds all the gates side by side, each a frame wide: with 3 gates and a
  // frame of 6 a row has 18 values.
  const int width = m.gates * m.frame;
  const size_t rows = x.size() / m.input_width;
  std::vector<float> out(rows * width);
  for (size_t r = 0; r < rows; ++r) {
    for (int j = 0; j < width; ++j) {
      double s = m.fc_b[j];
      // The weight is laid out by input first, so with a width of 18 the weight from input 2 to
      // output 4 is at 2 * 18 + 4 = 40.
      for (int k = 0; k < m.input_width; ++k) s += x[r * m.input_width + k] * m.fc_w[k * width + j];
      // Rounding to float here gives the reference recurrence inputs of the same precision as the
      // recurrent kernel gets. Values kept in double would add a difference that has nothing to do
      // with the recurrence.
      out[r * width + j] = static_cast<float>(s);
    }
  }
  return out;
}

std::shared_ptr<MorvikPredictor> Predictor(const std::string& bytes, int threads) {
  MobileConfig config(zent_api_dranex::kPowerNoBind, threads);
  config.set_model_from_buffer(bytes);
  return CreateMorvikPredictor(config);
}

// The row count comes from the number of values, which must be a multiple of width: 45 values at
// width 5 become 9 rows. The tensor is resized before mutable_data is taken, because the shape
// decides how much room the copy has.
void Feed(MorvikPredictor* p, int column, const std::vector<float>& values, int64_t width,
          const Offsets* lod) {
  std::unique_ptr<zent_api_dranex::Tensor> in = p->GetInput(column);
  in->Resize({static_cast<int64_t>(values.size()) / width, width});
  std::copy(values.begin(), values.end(), in->mutable_data<float>());
  // Without a LoD the tensor's own is left alone. Callers pass null for states, whose rows are not
  // described by the sequence offsets of x.
  if (lod != nullptr) in->SetLoD({*lod});
}

// The last offset of the LoD is the total row count, so it gives both the expected shape and the
// number of floats to copy. Each fetch therefore also checks that the output carries the LoD of
// the input. The values are copied out, so they stay valid after the tensor handle is gone.
std::vector<float> Fetch(MorvikPredictor* p, int column, const Offsets& lod, int64_t width) {
  std::unique_ptr<const zent_api_dranex::Tensor> out = p->GetOutput(column);
  const int64_t rows = static_cast<int64_t>(lod.back());
  EXPECT_EQ(out->shape(), (std::vector<int64_t>{rows, width}));
  EXPECT_EQ(out->lod(), (std::vector<std::vector<uint64_t>>{lod}));
  return std::vector<float>(out->data<float>(), out->data<float>() + rows * width);
}

// Two LoDs per predictor: the second run changes the rows and the lengths.
const std::vector<Offsets>& RunLoDs() {
  // The first LoD has sequences of 3, 1 and 5 steps. The second has 2, 0, 5, 5 and 1, which adds
  // an empty sequence and two of equal length, the edge cases when steps are regrouped into
  // batches.
  static const std::vector<Offsets> lods = {{0, 3, 4, 9}, {0, 2, 2, 7, 12, 13}};
  return lods;
}

// Runs the model at 1 and 4 threads on each of RunLoDs(): feeds random x
// (and, with `initial`, states h0 [sequences, F] at column 1), runs it and
// hands the inputs to `check`.
using RunCheck = std::function<void(MorvikPredictor*, const Offsets& lod,
                                    const std::vector<float>& x, const std::vector<float>& h0)>;
// One predictor serves both LoDs in turn, so buffers or offsets left over from the first run would
// show in the second. The seed restarts for each thread count, so 1 and 4 threads see the same
// data: from 30 with initial states, x and h0 use seeds 31 and 32, then 33 and 34.
void ForEachRun(const nw::RecurrentModel& m, int first_seed, bool initial, const RunCheck& check) {
  test::ScopedDevice dev;
  for (int threads : {1, 4}) {
    dev.Threads(threads);
    test::LogRecorder log;
    std::shared_ptr<MorvikPredictor> p = Predictor(m.bytes, threads);
    int seed = first_seed;
    for (const Offsets& lod : RunLoDs()) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " rows " + std::to_string(lod.back()));
      const std::vector<float> x = test::RandomFloats(lod.back() * m.input_width, ++seed);
      std::vector<float> h0;
      Feed(p.get(), 0, x, m.input_width, &lod);
      if (initial) {
        // There is one state row per sequence, not per step, and an empty sequence still has its
        // row: the second LoD needs 5 rows, 30 floats at a frame of 6.
        h0 = test::RandomFloats((lod.size() - 1) * m.frame, ++seed);
        Feed(p.get(), 1, h0, m.frame, nullptr);
      }
      p->Run();
      // The outputs are read before the next pass feeds and runs the same predictor again.
      check(p.get(), lod, x, h0);
    }
    EXPECT_FALSE(log.Contains("No kernels found"));
  }
}

TEST(RecurrentModel, LstmWithPeepholesMatchesTheReference) {
  const nw::RecurrentModel m = nw::LstmSequenceModel(kInput, kFrame);
  ForEachRun(
      m, 3, false,
      [&](MorvikPredictor* p, const Offsets& lod, const std::vector<float>& x,
          const std::vector<float>&) {
        const test::RefLstmArgs args{
            kFrame, ActivationType::kTanh, ActivationType::kSigmoid, ActivationType::kTanh, true,
            false};
        const test::RefLstmResult want =
            test::RefLstmSequences(Project(m, x), lod, m.weight, m.bias, {}, {}, args);
        EXPECT_TRUE(test::ExpectNear(want.hidden, Fetch(p, 0, lod, kFrame), 1e-4));
        EXPECT_TRUE(test::ExpectNear(want.cell, Fetch(p, 1, lod, kFrame), 1e-4));
      });
}

TEST(RecurrentModel, Int8LstmMatchesTheQuantisedReference) {
  const nw::RecurrentModel m = nw::LstmInt8SequenceModel(kInput, kFrame);
  ForEachRun(m, 90, false,
             [&](MorvikPredictor* p, const Offsets& lod, const std::vector<float>& x,
                 const std::vector<float>&) {
               // The fetched states are both the values under test and the input of the reference,
               // which starts each step from them. Rounding errors of the quantised weights
               // therefore do not pile up along a sequence, and a tight tolerance holds.
               const std::vector<float> hidden = Fetch(p, 0, lod, kFrame);
               const std::vector<float> cell = Fetch(p, 1, lod, kFrame);
               std::vector<double> want_h, want_c;
               const test::RefLstmInt8Args args{kFrame, false, false, false, 8};
               test::RefLstmInt8Steps(Project(m, x), lod, m.weight_int8, m.weight_scale, m.bias, {},
                                      {}, hidden, cell, args, &want_h, &want_c);
               EXPECT_TRUE(test::ExpectNear(want_h, hidden, 1e-4));
               EXPECT_TRUE(test::ExpectNear(want_c, cell, 1e-4));
             });
}

// The batch rows of BatchResetHiddenPrev follow BatchGate's second LoD
// level.
TEST(RecurrentModel, Int8GruMatchesTheQuantisedReference) {
  const nw::RecurrentModel m = nw::GruInt8SequenceModel(kInput, kFrame);
  ForEachRun(m, 120, true,
             [&](MorvikPredictor* p, const Offsets& lod, const std::vector<float>& x,
                 const std::vector<float>& h0) {
               const std::vector<float> hidden = Fetch(p, 0, lod, kFrame);
               std::unique_ptr<const zent_api_dranex::Tensor> gate = p->GetOutput(1);
               // The second level is indexed below, so a missing one has to end this check here.
               ASSERT_GE(gate->lod().size(), 2u);
               std::unique_ptr<const zent_api_dranex::Tensor> reset = p->GetOutput(2);
               // The reset states are in batch order, unlike hidden, so they are read directly and
               // not through Fetch, which would expect the LoD of the input. The second level of
               // the gate's LoD lets the reference match the two orders.
               const std::vector<float> got_reset(reset->data<float>(),
                                                  reset->data<float>() + lod.back() * kFrame);
               std::vector<double> want_h, want_reset;
               test::RefGruInt8Steps(Project(m, x), lod, m.weight_int8, m.weight_scale, m.bias, h0,
                                     hidden, got_reset, gate->lod()[1], {kFrame, false, true, 8},
                                     &want_h, &want_reset);
               EXPECT_TRUE(test::ExpectNear(want_reset, got_reset, 1e-5));
               EXPECT_TRUE(test::ExpectNear(want_h, hidden, 1e-4));
             });
}

TEST(RecurrentModel, GruFromInitialStatesMatchesTheReference) {
  const nw::RecurrentModel m = nw::GruSequenceModel(kInput, kFrame);
  ForEachRun(m, 30, true,
             [&](MorvikPredictor* p, const Offsets& lod, const std::vector<float>& x,
                 const std::vector<float>& h0) {
               const test::RefGruArgs args{kFrame, ActivationType::kTanh, ActivationType::kSigmoid,
                                           false, false};
               const std::vector<double> want =
                   test::RefGruSequences(Project(m, x), lod, m.weight, m.bias, h0, args);
               EXPECT_TRUE(test::ExpectNear(want, Fetch(p, 0, lod, kFrame), 1e-4));
             });
}

TEST(RecurrentModel, GruUnitStepMatchesTheReference) {
  const nw::RecurrentModel m = nw::GruUnitModel(kInput, kFrame);
  // This test has its own loop because ForEachRun feeds one state row per sequence, while a single
  // unit step needs a previous state for each row of x.
  test::ScopedDevice dev;
  for (int threads : {1, 4}) {
    dev.Threads(threads);
    std::shared_ptr<MorvikPredictor> p = Predictor(m.bytes, threads);
    int seed = 60;
    for (const Offsets& lod : RunLoDs()) {
      const int64_t rows = static_cast<int64_t>(lod.back());
      const std::vector<float> x = test::RandomFloats(rows * kInput, ++seed);
      const std::vector<float> h = test::RandomFloats(rows * kFrame, ++seed);
      Feed(p.get(), 0, x, kInput, &lod);
      Feed(p.get(), 1, h, kFrame, nullptr);
      p->Run();
      const std::vector<float> gates = Project(m, x);
      const test::RefGruArgs args{kFrame, ActivationType::kTanh, ActivationType::kSigmoid, true,
                                  false};
      std::vector<double> want;
      for (int64_t r = 0; r < rows; ++r) {
        std::vector<double> g(3 * kFrame),
            prev(h.begin() + r * kFrame, h.begin() + (r + 1) * kFrame);
        // The bias is added here because RefGruStep is not given one. All rows share it: column 7
        // of row 2 is gates[2 * 18 + 7] plus bias[7].
        for (int j = 0; j < 3 * kFrame; ++j) g[j] = gates[r * 3 * kFrame + j] + m.bias[j];
        const std::vector<double> out = test::RefGruStep(g.data(), m.weight, prev, args);
        // Rows are independent steps, so no result feeds the next one. Appending them in order
        // gives the [rows, frame] layout that Fetch returns.
        want.insert(want.end(), out.begin(), out.end());
      }
      EXPECT_TRUE(test::ExpectNear(want, Fetch(p.get(), 0, lod, kFrame), 1e-4));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

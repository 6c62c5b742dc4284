// The rnn layer end to end through the light predictor: a two-layer
// bidirectional LSTM over fed initial states and sequence lengths, and a
// one-layer GRU whose output unbind cuts into columns, against the plain
// reference in double at 1 and 4 threads, as T, N and the lengths change
// between runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/rnn_reference.h"
#include "tests/support/scoped_device.h"
#include "tools/networks/recurrent_models.h"

namespace morvik {
namespace zent {
namespace {

namespace nw = networks;

std::vector<float> Fetch(DizirPredictor& p, int column, const std::vector<int64_t>& dims) {
  const TensorZent* out = p.GetOutput(column);
  EXPECT_EQ(out->dims(), DDim(dims));
  return test::ElementsOf<float>(out);
}

struct Batch {
  int64_t steps, batch;
  std::vector<int32_t> lengths;
};

// Feeds one batch, runs, and compares every fetched output with the
// reference; returns the reference for further columns.
test::RefRnnResult RunBatch(DizirPredictor& p, const nw::RnnModel& m, const Batch& b,
                            uint32_t seed) {
  const int64_t T = b.steps, N = b.batch, H = m.hidden, blocks = m.layers * m.directions;
  const std::vector<float> x = test::RandomFloats(T * N * m.input_width, seed);
  const std::vector<float> h0 = test::RandomFloats(blocks * N * H, seed + 1);
  const std::vector<float> c0 = test::RandomFloats(blocks * N * H, seed + 2);
  int col = 0;
  test::FeedInput(p, col++, x, {T, N, m.input_width});
  test::FeedInput(p, col++, h0, {blocks, N, H});
  if (m.lstm) test::FeedInput(p, col++, c0, {blocks, N, H});
  if (m.lengths) test::FeedInput(p, col++, b.lengths, {N});
  p.Run();
  test::RefRnnArgs a;
  a.lstm = m.lstm;
  a.layers = m.layers;
  a.directions = m.directions;
  a.steps = T;
  a.batch = N;
  a.input = m.input_width;
  a.hidden = H;
  const test::RefRnnResult want = test::RefRnn(a, x, m.weights, h0, c0, b.lengths);
  EXPECT_TRUE(test::ExpectNear(want.out, Fetch(p, 0, {T, N, m.directions * H}), 1e-4));
  EXPECT_TRUE(test::ExpectNear(want.last_h, Fetch(p, 1, {blocks, N, H}), 1e-4));
  if (m.lstm) { EXPECT_TRUE(test::ExpectNear(want.last_c, Fetch(p, 2, {blocks, N, H}), 1e-4)); }
  return want;
}

// Every batch in turn on one predictor at 1 and 4 threads; `more` checks
// further outputs of a batch against its reference.
void RunBatches(const nw::RnnModel& m, const std::vector<Batch>& batches, uint32_t seed,
                const std::function<void(DizirPredictor&, const Batch&,
                                         const test::RefRnnResult&)>& more) {
  test::ScopedDevice dev;
  for (int threads : {1, 4}) {
    dev.Threads(threads);
    test::LogRecorder log;
    DizirPredictor p(m.bytes, true);
    uint32_t s = seed;
    for (const Batch& b : batches) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " T " + std::to_string(b.steps));
      const test::RefRnnResult want = RunBatch(p, m, b, s += 10);
      if (more) more(p, b, want);
    }
    EXPECT_FALSE(log.Contains("No kernels found"));
  }
}

TEST(RnnModel, StackedBidirectionalLstmWithLengths) {
  nw::RnnModelSpec spec;
  spec.lstm = true;
  spec.layers = 2;
  spec.directions = 2;
  spec.input_width = 3;
  spec.hidden = 5;
  spec.lengths = true;
  RunBatches(nw::MakeRnnModel(spec), {{4, 3, {4, 1, 0}}, {3, 2, {2, 3}}, {5, 1, {9}}}, 10,
             nullptr);
}

TEST(RnnModel, GruLayerCutIntoColumnsByUnbind) {
  nw::RnnModelSpec spec;
  spec.lstm = false;
  spec.input_width = 4;
  spec.hidden = 3;
  spec.unbind_columns = true;
  RunBatches(nw::MakeRnnModel(spec), {{3, 2, {}}, {1, 4, {}}}, 70,
             [&](DizirPredictor& p, const Batch& b, const test::RefRnnResult& want) {
               const int64_t rows = b.steps * b.batch;
               for (int c = 0; c < 2; ++c) {
                 std::vector<double> column(rows);
                 for (int64_t r = 0; r < rows; ++r) column[r] = want.out[r * spec.hidden + c];
                 EXPECT_TRUE(
                     test::ExpectNear(column, Fetch(p, 2 + c, {b.steps, b.batch}), 1e-4))
                     << "column " << c;
               }
             });
}

}  // namespace
}  // namespace zent
}  // namespace morvik

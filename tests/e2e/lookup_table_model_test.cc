// A model with the three embedding lookups side by side on one fed int64
// Ids input (lookup_table with a padding id, lookup_table_v2, and
// lookup_table_dequant over an 8-bit table), run through the predictor as
// the batch changes and checked against plain row loops; an id past the
// table ends in the kernel's message.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/decoding_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using namespace networks::lookup_table_model;  // NOLINT

TEST(LookupTableModel, ThreeLookupsMatchPlainRowLoops) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const std::vector<float> w = Table(), wq = QuantisedTable();
  for (const std::vector<int64_t>& ids : {std::vector<int64_t>{5, 2, 0, 3, 2, 1, 4},
                                          std::vector<int64_t>{1}, std::vector<int64_t>{0, 5}}) {
    SCOPED_TRACE(ids.size());
    const int64_t n = static_cast<int64_t>(ids.size());
    test::FeedInput(predictor, 0, ids, {n, 1});
    predictor.Run();
    std::vector<float> rows, rows_v2, rows_dq;
    for (int64_t id : ids) {
      for (int64_t j = 0; j < kWidth; ++j) {
        rows.push_back(id == kPadding ? 0.f : w[id * kWidth + j]);
        rows_v2.push_back(w[id * kWidth + j]);
      }
      const float min = wq[id * kQuantWidth], max = wq[id * kQuantWidth + 1];
      for (int64_t j = 0; j < kCodes; ++j) {
        // min + code * (max - min) / 256: exact for these small-integer rows.
        rows_dq.push_back(id == kPadding ? 0.f : min + Code(id, j) * ((max - min) / 256.f));
      }
    }
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, kWidth}));
    EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(0)), rows);
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({n, 1, kWidth}));
    EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(1)), rows_v2);
    EXPECT_EQ(predictor.GetOutput(2)->dims(), DDim({n, kCodes}));
    EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(2)), rows_dq);
  }
}

TEST(LookupTableModelDeathTest, AnIdPastTheTableIsFatal) {
  EXPECT_DEATH(
      {
        DizirPredictor predictor(ModelBytes(), true);
        test::FeedInput(predictor, 0, std::vector<int64_t>{0, kRows}, {2, 1});
        predictor.Run();
      },
      "look uptable ids\\[i\\] < row_number check failed");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

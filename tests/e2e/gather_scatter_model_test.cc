// A model built with the tooling that encodes ids, looks rows up and
// writes them back, run through the predictor with two id counts:
// unique_with_counts of fed int64 ids [N, 1]; a host gather of the rows of
// a float table by those ids and of the distinct ids, then a gather along
// axis 1 by int32 columns; an ARM scatter accumulating the distinct rows
// into a table of zeros; scatter_nd_add of the looked-up rows back onto the
// table; one_hot_v2 of the int32 positions; where_index of the scattered
// table and gather_nd of the sums at those coordinates; where between the
// table and the sums under a fed mask. Every operator names its kernel.
// Checked against plain loops; an id outside the table ends in the fatal
// message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/tensor_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

constexpr int64_t kRows = 6;
constexpr int64_t kCols = 5;

using test::ElementsOf;
using test::FeedInput;

TEST(GatherScatterModel, RunsThroughThePredictorWithTwoIdCounts) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(networks::GatherScatterModel(kRows, kCols), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // Row 2 of the table is zero in column 1, so where_index skips it.
  std::vector<float> table = test::SmallInts(kRows * kCols, 5, -9, 9);
  std::replace(table.begin(), table.end(), 0.f, 1.f);
  table[2 * kCols + 1] = 0.f;
  const std::vector<int32_t> cols = {4, 0, 2};
  std::vector<uint8_t> mask(kRows * kCols);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = i % 3 == 0;
  for (const std::vector<int64_t>& ids : {std::vector<int64_t>{5, 0, 5, 2, 0, 5}, {1}}) {
    SCOPED_TRACE(std::to_string(ids.size()) + " ids");
    const int64_t n = static_cast<int64_t>(ids.size());
    FeedInput(predictor, 0, table, {kRows, kCols});
    FeedInput(predictor, 1, ids, {n, 1});
    FeedInput(predictor, 2, cols, {3});
    FeedInput(predictor, 3, mask, {kRows, kCols});
    predictor.GetInput(3)->set_precision(PrecisionType::kBool);
    predictor.Run();
    std::vector<int64_t> uniq;
    std::vector<int32_t> pos, counts;
    for (int64_t id : ids) {
      const auto it = std::find(uniq.begin(), uniq.end(), id);
      if (it == uniq.end()) {
        uniq.push_back(id);
        counts.push_back(0);
      }
      const size_t at = static_cast<size_t>(std::find(uniq.begin(), uniq.end(), id) - uniq.begin());
      pos.push_back(static_cast<int32_t>(at));
      ++counts[at];
    }
    std::vector<float> picked, sums(kRows * kCols, 0.f), added = table, onehot, at, chosen;
    for (int64_t id : ids) {
      for (int32_t c : cols) picked.push_back(table[id * kCols + c]);
      for (int64_t c = 0; c < kCols; ++c) added[id * kCols + c] += table[id * kCols + c];
    }
    for (int64_t id : uniq) {
      for (int64_t c = 0; c < kCols; ++c) sums[id * kCols + c] += table[id * kCols + c];
    }
    for (int32_t p : pos) {
      for (int64_t d = 0; d < kRows; ++d) onehot.push_back(d == p ? 1.f : 0.f);
    }
    std::vector<int64_t> coords;
    for (int64_t i = 0; i < kRows * kCols; ++i) {
      if (sums[i] != 0.f) {
        coords.push_back(i / kCols);
        coords.push_back(i % kCols);
        at.push_back(added[i]);
      }
      chosen.push_back(mask[i] ? table[i] : added[i]);
    }
    const int64_t u = static_cast<int64_t>(uniq.size());
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, 3}));
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(0)), picked);
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(1)), sums);
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(2)), added);
    EXPECT_EQ(predictor.GetOutput(3)->dims(), DDim({u}));
    EXPECT_EQ(ElementsOf<int64_t>(predictor.GetOutput(3)), uniq);
    EXPECT_EQ(ElementsOf<int32_t>(predictor.GetOutput(4)), counts);
    EXPECT_EQ(predictor.GetOutput(5)->dims(), DDim({n, 1, kRows}));
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(5)), onehot);
    EXPECT_EQ(predictor.GetOutput(6)->dims(), DDim({static_cast<int64_t>(at.size()), 2}));
    EXPECT_EQ(ElementsOf<int64_t>(predictor.GetOutput(6)), coords);
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(7)), at);
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(8)), chosen);
  }
}

TEST(GatherScatterModelDeathTest, AnIdOutsideTheTableIsFatal) {
  EXPECT_DEATH(
      {
        DizirPredictor predictor(networks::GatherScatterModel(kRows, kCols), true);
        FeedInput(predictor, 0, std::vector<float>(kRows * kCols, 1.f), {kRows, kCols});
        FeedInput(predictor, 1, std::vector<int64_t>{0, kRows}, {2, 1});
        FeedInput(predictor, 2, std::vector<int32_t>{0}, {1});
        FeedInput(predictor, 3, std::vector<uint8_t>(kRows * kCols, 1), {kRows, kCols});
        predictor.Run();
      },
      "Check failed: \\(index_data\\[i\\] < input_index_dim_size\\): 6!<6 ");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

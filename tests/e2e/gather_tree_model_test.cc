// A model built with the tooling that traces beam-search paths and encodes
// labels, run through the predictor on two shapes: gather_tree of fed int64
// ids and parents [max_time, batch, beam], and one_hot of fed int64 labels
// [N, 1] whose depth comes from a fed depth tensor overriding the
// attribute. Both name their kernels; checked against plain loops. A
// parent outside the beam ends in the fatal message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

using test::ElementsOf;
using test::FeedInput;

struct Shape {
  int64_t steps, batch, beam, labels;
  int32_t depth;
};

TEST(GatherTreeModel, TracesPathsAndEncodesLabels) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(networks::GatherTreeModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (const Shape& s : {Shape{4, 2, 3, 5, 4}, Shape{2, 1, 2, 2, 7}}) {
    SCOPED_TRACE(::testing::Message() << s.steps << " steps, depth " << s.depth);
    const int64_t n = s.steps * s.batch * s.beam;
    std::vector<int64_t> ids(n), parents(n), labels(s.labels);
    for (int64_t i = 0; i < n; ++i) {
      ids[i] = 10 + i;
      parents[i] = (i * 7 + 1) % s.beam;
    }
    for (int64_t i = 0; i < s.labels; ++i) labels[i] = (i * 3) % s.depth;
    FeedInput(predictor, 0, ids, {s.steps, s.batch, s.beam});
    FeedInput(predictor, 1, parents, {s.steps, s.batch, s.beam});
    FeedInput(predictor, 2, labels, {s.labels, 1});
    FeedInput(predictor, 3, std::vector<int32_t>{s.depth}, {1});
    predictor.Run();
    std::vector<int64_t> paths(n);
    for (int64_t b = 0; b < s.batch; ++b) {
      for (int64_t j = 0; j < s.beam; ++j) {
        int64_t from = j;
        for (int64_t t = s.steps - 1; t >= 0; --t) {
          const int64_t row = (t * s.batch + b) * s.beam;
          paths[row + j] = ids[row + from];
          from = parents[row + from];
        }
      }
    }
    std::vector<float> encoded;
    for (int64_t l : labels) {
      for (int32_t d = 0; d < s.depth; ++d) encoded.push_back(d == l ? 1.f : 0.f);
    }
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({s.steps, s.batch, s.beam}));
    EXPECT_EQ(ElementsOf<int64_t>(predictor.GetOutput(0)), paths);
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({s.labels, s.depth}));
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(1)), encoded);
  }
}

TEST(GatherTreeModelDeathTest, AParentOutsideTheBeamIsFatal) {
  EXPECT_DEATH(
      {
        DizirPredictor predictor(networks::GatherTreeModel(), true);
        FeedInput(predictor, 0, std::vector<int64_t>{1, 2, 3, 4}, {2, 1, 2});
        FeedInput(predictor, 1, std::vector<int64_t>{0, 0, 0, 2}, {2, 1, 2});
        FeedInput(predictor, 2, std::vector<int64_t>{0}, {1, 1});
        FeedInput(predictor, 3, std::vector<int32_t>{2}, {1});
        predictor.Run();
      },
      "Check failed: \\(index_data\\[i\\] < input_index_dim_size\\): 2!<2 gather_tree Parents");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

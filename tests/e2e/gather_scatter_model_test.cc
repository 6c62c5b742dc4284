// A model built with the tooling that looks rows up and writes them back,
// run through the predictor with two id counts: a host gather of fed int64
// ids from a float table, a host gather along axis 1 by int32 columns, and
// an ARM scatter accumulating the looked-up rows into a table of the
// original's shape. Every operator names its kernel. Checked against plain
// loops; an id outside the table ends in the fatal message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

constexpr int64_t kRows = 6;
constexpr int64_t kCols = 5;

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("table", mw::var_type::kFP32, {kRows, kCols});
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1});
  b.AddTensorVar("cols", mw::var_type::kInt32, {-1});
  b.AddTensorVar("rows", mw::var_type::kFP32, {-1, kCols});
  b.AddTensorVar("picked", mw::var_type::kFP32, {-1, -1});
  b.AddTensorVar("sums", mw::var_type::kFP32, {kRows, kCols});
  const auto host = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("table", 0));
  host(b.AddFeed("ids", 1));
  host(b.AddFeed("cols", 2));
  b.AddOp("gather")
      .Input("X", {"table"})
      .Input("Index", {"ids"})
      .Output("Out", {"rows"})
      .KernelType("int64int64", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("gather")
      .Input("X", {"rows"})
      .Input("Index", {"cols"})
      .Output("Out", {"picked"})
      .SetInt("axis", 1)
      .KernelType("int32int32", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("scatter")
      .Input("X", {"table"})
      .Input("Ids", {"ids"})
      .Input("Updates", {"rows"})
      .Output("Out", {"sums"})
      .SetBool("overwrite", false)
      .KernelType("ids_int64", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  host(b.AddFetch("picked", 0));
  host(b.AddFetch("sums", 1));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

template <typename T>
void Feed(DizirPredictor& predictor, int i, const std::vector<T>& v, std::vector<int64_t> dims) {
  TensorZent* t = predictor.GetInput(i);
  t->Resize(dims);
  std::copy(v.begin(), v.end(), t->mutable_data<T>());
}

std::vector<float> Floats(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(GatherScatterModel, RunsThroughThePredictorWithTwoIdCounts) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const std::vector<float> table = test::SmallInts(kRows * kCols, 5, -9, 9);
  const std::vector<int32_t> cols = {4, 0, 2};
  for (const std::vector<int64_t>& ids : {std::vector<int64_t>{5, 0, 5, 2}, {1}}) {
    SCOPED_TRACE(std::to_string(ids.size()) + " ids");
    const int64_t n = static_cast<int64_t>(ids.size());
    Feed(predictor, 0, table, {kRows, kCols});
    Feed(predictor, 1, ids, {n});
    Feed(predictor, 2, cols, {3});
    predictor.Run();
    std::vector<float> picked;
    std::vector<float> sums(kRows * kCols, 0.f);
    for (int64_t id : ids) {
      for (int32_t c : cols) picked.push_back(table[id * kCols + c]);
      for (int64_t c = 0; c < kCols; ++c) sums[id * kCols + c] += table[id * kCols + c];
    }
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, 3}));
    EXPECT_EQ(Floats(predictor.GetOutput(0)), picked);
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({kRows, kCols}));
    EXPECT_EQ(Floats(predictor.GetOutput(1)), sums);
  }
}

TEST(GatherScatterModelDeathTest, AnIdOutsideTheTableIsFatal) {
  EXPECT_DEATH(
      {
        DizirPredictor predictor(ModelBytes(), true);
        Feed(predictor, 0, std::vector<float>(kRows * kCols, 1.f), {kRows, kCols});
        Feed(predictor, 1, std::vector<int64_t>{0, kRows}, {2});
        Feed(predictor, 2, std::vector<int32_t>{0}, {1});
        predictor.Run();
      },
      "Check failed: \\(index_data\\[i\\] < input_index_dim_size\\): 6!<6 ");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// A model written with the tooling holding meshgrid: two fed vectors give
// two grids, run through the light predictor as the lengths change, against
// the grid written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Builds a one-operator program in memory, loads it into a single predictor and runs it three
// times on vectors of different lengths, so the output shapes have to follow the inputs and not
// the declared 3 and 4. Each pass fills both inputs before the run, then reads both outputs.
// Shapes and values are compared exactly, because a grid only repeats its input elements and
// rounds nothing.
std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("a", mw::var_type::kFP32, {3});
  b.AddTensorVar("b", mw::var_type::kFP32, {4});
  b.AddTensorVar("ga", mw::var_type::kFP32, {3, 4});
  b.AddTensorVar("gb", mw::var_type::kFP32, {3, 4});
  b.AddFeed("a", 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddFeed("b", 1).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddOp("meshgrid").Input("X", {"a", "b"}).Output("Out", {"ga", "gb"});
  b.AddFetch("ga", 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddFetch("gb", 1).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  mw::ContainerWriter writer(1);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The resize comes before the data pointer is requested, so that the buffer matches this pass's
// length; the previous pass may have left a shorter one, as when the second input grows from 4 to
// 7.
void Feed(DizirPredictor* predictor, int i, const std::vector<float>& v) {
  TensorZent* in = predictor->GetInput(i);
  in->Resize({static_cast<int64_t>(v.size())});
  std::copy(v.begin(), v.end(), in->mutable_data<float>());
}

TEST(MeshgridModel, GridsOfTheFedVectors) {
  // Created before the predictor, so that what is logged while the model loads is there for the
  // check that follows.
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const std::vector<std::pair<int, int>> lengths = {{3, 4}, {1, 7}, {5, 2}};
  for (const auto& l : lengths) {
    SCOPED_TRACE(std::to_string(l.first) + " x " + std::to_string(l.second));
    const std::vector<float> a = test::SmallInts(l.first, 3 + l.first, -50, 50);
    const std::vector<float> b = test::SmallInts(l.second, 4 + l.second, -50, 50);
    Feed(&predictor, 0, a);
    Feed(&predictor, 1, b);
    predictor.Run();
    std::vector<float> want_a, want_b;
    // Row-major order: for lengths 3 and 4, the first grid holds a[0] four times, then a[1] four
    // times, while the second holds all of b three times over.
    for (int i = 0; i < l.first; ++i) {
      for (int j = 0; j < l.second; ++j) {
        want_a.push_back(a[i]);
        want_b.push_back(b[j]);
      }
    }
    const TensorZent* ga = predictor.GetOutput(0);
    const TensorZent* gb = predictor.GetOutput(1);
    EXPECT_EQ(ga->dims(), DDim({l.first, l.second}));
    EXPECT_EQ(gb->dims(), DDim({l.first, l.second}));
    EXPECT_EQ(std::vector<float>(ga->data<float>(), ga->data<float>() + ga->numel()), want_a);
    EXPECT_EQ(std::vector<float>(gb->data<float>(), gb->data<float>() + gb->numel()), want_b);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

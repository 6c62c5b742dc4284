// A model built with the tooling that moves tensors through tensor arrays,
// run through the light predictor: write_to_array at two positions,
// read_from_array of the second, assign of a tensor and of the whole array,
// tensor_array_to_tensor stacking the copy (which it empties), lod_reset of
// the stacked result and select_input choosing by a mask; three runs with
// changing batches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

std::vector<float> Elements(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(TensorArrayModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(networks::TensorArrayModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int64_t n : {2, 1, 3}) {
    SCOPED_TRACE(n);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, 3});
    std::vector<float> x, x2;
    for (int64_t i = 0; i < n * 3; ++i) {
      x.push_back(static_cast<float>(i + n));
      x2.push_back(2.f * x.back() + 1.f);
    }
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    predictor.Run();

    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, 3}));
    EXPECT_EQ(Elements(predictor.GetOutput(0)), x2);
    EXPECT_EQ(Elements(predictor.GetOutput(1)), x);
    const TensorZent* stacked = predictor.GetOutput(2);
    EXPECT_EQ(stacked->dims(), DDim({2, n, 3}));
    std::vector<float> both = x;
    both.insert(both.end(), x2.begin(), x2.end());
    EXPECT_EQ(Elements(stacked), both);
    EXPECT_EQ(Elements(predictor.GetOutput(3)), std::vector<float>(2, static_cast<float>(n)));
    const TensorZent* reset = predictor.GetOutput(4);
    EXPECT_EQ(reset->lod(), LoD({{0, 1, 2}}));
    EXPECT_EQ(Elements(reset), both);
    EXPECT_EQ(Elements(predictor.GetOutput(5)), x2);
    const Variable* copy = predictor.exec_scope()->FindVar("arr_copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Get<TensorArray>().empty()) << "emptied by the stacking";
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

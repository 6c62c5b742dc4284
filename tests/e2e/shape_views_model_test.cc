// A model built with the tooling on the shape operators of the first
// generation, run through the light predictor as the batch changes:
// x [N, 1, 3, 4] -> squeeze (axes {1}) -> transpose {0, 2, 1} (ARM, the
// matrix form) -> unsqueeze by a stored AxesTensor {1, -1} -> squeeze2
// (axes {1, 4}, with XShape) -> reshape {0, -1}, and a second reshape of the
// same input to {-1, 6} in place; squeeze without axes (every extent of 1
// goes, the batch too when it is 1); transpose {2, 0, 1} of int64 data (the
// general walk). The host kernels are taken without a kernel type. Checked
// against plain loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

constexpr int64_t kH = 3, kW = 4, kA = 2, kB = 3;

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 1, kH, kW});
  b.AddTensorVar("xi", mw::var_type::kInt64, {-1, kA, kB});
  b.AddTensorVar("axes", mw::var_type::kInt32, {2}, true);
  b.AddTensorVar("s", mw::var_type::kFP32, {-1, kH, kW});
  b.AddTensorVar("t", mw::var_type::kFP32, {-1, kW, kH});
  b.AddTensorVar("u", mw::var_type::kFP32, {-1, 1, kW, kH, 1});
  b.AddTensorVar("q", mw::var_type::kFP32, {-1, kW, kH});
  b.AddTensorVar("q_shape", mw::var_type::kInt64, {});
  b.AddTensorVar("r", mw::var_type::kFP32, {-1, kW * kH});
  b.AddTensorVar("r6", mw::var_type::kFP32, {-1, 6});
  b.AddTensorVar("s_all", mw::var_type::kFP32, {});
  b.AddTensorVar("ti", mw::var_type::kInt64, {kB, -1, kA});
  b.AddFeed("x", 0);
  b.AddFeed("xi", 1);
  b.AddOp("squeeze").Input("X", {"x"}).Output("Out", {"s"}).SetInts("axes", {1});
  b.AddOp("transpose")
      .Input("X", {"s"})
      .Output("Out", {"t"})
      .SetInts("axis", {0, 2, 1})
      .KernelType("def", TARGET(kARM), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddOp("unsqueeze").Input("X", {"t"}).Input("AxesTensor", {"axes"}).Output("Out", {"u"});
  b.AddOp("squeeze2")
      .Input("X", {"u"})
      .Output("Out", {"q"})
      .Output("XShape", {"q_shape"})
      .SetInts("axes", {1, 4});
  b.AddOp("reshape").Input("X", {"q"}).Output("Out", {"r"}).SetInts("shape", {0, -1});
  b.AddOp("reshape")
      .Input("X", {"q"})
      .Output("Out", {"r6"})
      .SetInts("shape", {-1, 6})
      .SetBool("inplace", true);
  b.AddOp("squeeze").Input("X", {"x"}).Output("Out", {"s_all"});
  // Without a kernel type transpose takes its ARM kernel as well.
  b.AddOp("transpose").Input("X", {"xi"}).Output("Out", {"ti"}).SetInts("axis", {2, 0, 1});
  b.AddFetch("r", 0);
  b.AddFetch("r6", 1);
  b.AddFetch("s_all", 2);
  b.AddFetch("ti", 3);
  b.AddFetch("q", 4);
  mw::ContainerWriter writer(2);
  writer.set_program(prog).AddParam(mw::MakeParam("axes", {2}, std::vector<int32_t>{1, -1}));
  return writer.ToBytes();
}

TEST(ShapeViewsModel, MovesAndReshapesAsTheLoopsDo) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int64_t n : {2, 1, 3}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const std::vector<float> x =
        test::SmallInts(static_cast<size_t>(n * kH * kW), static_cast<uint32_t>(n), -9, 9);
    const std::vector<int64_t> xi =
        test::RandomInts<int64_t>(static_cast<size_t>(n * kA * kB), static_cast<uint32_t>(n + 7),
                                  -1000000000000, 1000000000000);
    test::FeedInput(predictor, 0, x, {n, 1, kH, kW});
    test::FeedInput(predictor, 1, xi, {n, kA, kB});
    predictor.Run();

    // t[b][w][h] = x[b][0][h][w], every later view keeps t's order.
    std::vector<float> t;
    for (int64_t b = 0; b < n; ++b) {
      for (int64_t w = 0; w < kW; ++w) {
        for (int64_t h = 0; h < kH; ++h) t.push_back(x[(b * kH + h) * kW + w]);
      }
    }
    const TensorZent* q = predictor.GetOutput(4);
    EXPECT_EQ(q->dims(), DDim({n, kW, kH}));
    EXPECT_EQ(test::ElementsOf<float>(q), t);
    const TensorZent* r = predictor.GetOutput(0);
    EXPECT_EQ(r->dims(), DDim({n, kW * kH}));
    EXPECT_EQ(test::ElementsOf<float>(r), t);
    const TensorZent* r6 = predictor.GetOutput(1);
    EXPECT_EQ(r6->dims(), DDim({n * kW * kH / 6, 6}));
    EXPECT_EQ(test::ElementsOf<float>(r6), t);
    const TensorZent* s_all = predictor.GetOutput(2);
    EXPECT_EQ(s_all->dims(), n == 1 ? DDim({kH, kW}) : DDim({n, kH, kW}));
    EXPECT_EQ(test::ElementsOf<float>(s_all), x);

    // ti[k][b][a] = xi[b][a][k].
    std::vector<int64_t> ti;
    for (int64_t k = 0; k < kB; ++k) {
      for (int64_t b = 0; b < n; ++b) {
        for (int64_t a = 0; a < kA; ++a) ti.push_back(xi[(b * kA + a) * kB + k]);
      }
    }
    const TensorZent* out_i = predictor.GetOutput(3);
    EXPECT_EQ(out_i->dims(), DDim({kB, n, kA}));
    EXPECT_EQ(out_i->precision(), PrecisionType::kInt64);
    EXPECT_EQ(test::ElementsOf<int64_t>(out_i), ti);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

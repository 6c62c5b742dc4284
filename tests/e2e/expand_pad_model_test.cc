// A model built with the tooling that repeats, cuts, joins and pads, run
// through the light predictor at two batch sizes: expand_v2 -> tile ->
// expand (and expand_as), split -> stack -> unstack, pad2d on the stacked
// 4-D tensor, pad3d on a 5-D input, and an int64 path through expand_v2 and
// split. Every operator names its host kernel; checked against plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/tensor_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

template <typename T>
std::vector<T> Out(DizirPredictor* p, int i, const DDim& dims) {
  const TensorZent* t = p->GetOutput(i);
  EXPECT_EQ(t->dims(), dims) << "output " << i;
  return std::vector<T>(t->data<T>(), t->data<T>() + t->numel());
}

int64_t Reflect(int64_t o, int64_t pad, int64_t e) {
  const int64_t v = std::abs(o - pad);
  return std::min(v, 2 * (e - 1) - v);
}

TEST(ExpandPadModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(networks::ExpandPadModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int64_t n : {2, 1}) {
    SCOPED_TRACE(n);
    const std::vector<float> x = test::SmallInts(static_cast<size_t>(n * 4), 3 + n, -9, 9);
    const std::vector<float> y = test::SmallInts(static_cast<size_t>(n * 36), 5 + n, -9, 9);
    std::vector<int64_t> z;
    for (int64_t i = 0; i < n * 3; ++i) z.push_back((int64_t{1} << 40) + i * 7 - 5);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, 1, 4});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    in = predictor.GetInput(1);
    in->Resize({n, 2, 2, 3, 3});
    std::copy(y.begin(), y.end(), in->mutable_data<float>());
    in = predictor.GetInput(2);
    in->Resize({n, 3});
    std::copy(z.begin(), z.end(), in->mutable_data<int64_t>());
    predictor.Run();

    // ex[b, i, j] = x[b, 0, j % 4]; each half of its rows is one unstacked output.
    std::vector<float> half, ex;
    for (int64_t b = 0; b < n; ++b) {
      for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 8; ++j) ex.push_back(x[b * 4 + j % 4]);
      }
    }
    for (int64_t b = 0; b < n; ++b) {
      for (int i = 0; i < 24; ++i) half.push_back(ex[b * 48 + i]);
    }
    EXPECT_EQ(Out<float>(&predictor, 0, DDim({n, 3, 8})), half);
    EXPECT_EQ(Out<float>(&predictor, 1, DDim({n, 3, 8})), half);  // rows 3..5 equal rows 0..2
    EXPECT_EQ(Out<float>(&predictor, 2, DDim({n, 6, 8})), ex);

    // p2: the stacked [2, n, 3, 8] padded one row above, two columns left and one right.
    std::vector<float> p2;
    for (int a = 0; a < 2; ++a) {
      for (int64_t b = 0; b < n; ++b) {
        for (int h = 0; h < 4; ++h) {
          for (int w = 0; w < 11; ++w) {
            const bool inside = h >= 1 && w >= 2 && w < 10;
            p2.push_back(inside ? ex[(b * 6 + a * 3 + h - 1) * 8 + (w - 2)] : 0.5f);
          }
        }
      }
    }
    EXPECT_EQ(Out<float>(&predictor, 3, DDim({2, n, 4, 11})), p2);

    // p3: [n, 2, 2, 3, 3] reflected: depth (0, 1), height (1, 0), width (1, 1).
    std::vector<float> p3;
    for (int64_t v = 0; v < n * 2; ++v) {
      for (int d = 0; d < 3; ++d) {
        for (int h = 0; h < 4; ++h) {
          for (int w = 0; w < 5; ++w) {
            p3.push_back(
                y[((v * 2 + Reflect(d, 0, 2)) * 3 + Reflect(h, 1, 3)) * 3 + Reflect(w, 1, 3)]);
          }
        }
      }
    }
    EXPECT_EQ(Out<float>(&predictor, 4, DDim({n, 2, 3, 4, 5})), p3);

    EXPECT_EQ(Out<int64_t>(&predictor, 5, DDim({1, n, 3})), z);
    EXPECT_EQ(Out<int64_t>(&predictor, 6, DDim({1, n, 3})), z);
    EXPECT_EQ(predictor.GetOutput(5)->precision(), PrecisionType::kInt64);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

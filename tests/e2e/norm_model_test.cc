// A model built with the tooling chaining the normalisation operators: x ->
// instance_norm (leaky_relu fused) -> group_norm -> lrn on ARM, -> norm ->
// p_norm on the host, and inverse of a batch of matrices, run through the
// light predictor at 1 and 4 threads as the batch changes, against plain
// references in double; and a batch with a matrix singular only in its
// last pivot, which inverts to NaNs without a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/reduction_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using namespace networks::norm_model;  // NOLINT

// Normalises groups of gc channels of hw values each, in place.
void Normalise(std::vector<double>* x, int batch, int gc, int hw, const std::vector<float>& s,
               const std::vector<float>& b, double slope) {
  const int size = gc * hw;
  for (int g = 0; g < batch * kC / gc; ++g) {
    double mean = 0, var = 0;
    for (int i = 0; i < size; ++i) mean += (*x)[g * size + i];
    mean /= size;
    for (int i = 0; i < size; ++i) var += std::pow((*x)[g * size + i] - mean, 2);
    var /= size;
    for (int i = 0; i < size; ++i) {
      const int c = (g * gc + i / hw) % kC;
      double& v = (*x)[g * size + i];
      v = (v - mean) / std::sqrt(var + 1e-5) * s[c] + b[c];
      if (v < 0) v *= slope;
    }
  }
}

std::vector<double> Reference(const std::vector<float>& xf, int batch) {
  const int hw = kH * kW;
  std::vector<double> x(xf.begin(), xf.end());
  Normalise(&x, batch, 1, hw, Ramp(kC, 0.5f, 0.25f), Ramp(kC, -0.5f, 0.2f), 0.1);
  Normalise(&x, batch, kC / kGroups, hw, Ramp(kC, 1.5f, -0.2f), Ramp(kC, 0.3f, -0.1f), 1.0);
  std::vector<double> l(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const int c = static_cast<int>(i / hw % kC);
    double s = 0;
    for (int w = std::max(c - 2, 0); w < std::min(c + 3, kC); ++w) {
      s += std::pow(x[i + (w - c) * hw], 2);
    }
    l[i] = x[i] * std::pow(2.0 + 0.5 * s, -0.75);
  }
  for (int n = 0; n < batch; ++n) {
    for (int i = 0; i < hw; ++i) {
      double s = 1e-10;
      for (int c = 0; c < kC; ++c) s += std::pow(l[(n * kC + c) * hw + i], 2);
      for (int c = 0; c < kC; ++c) l[(n * kC + c) * hw + i] /= std::sqrt(s);
    }
  }
  std::vector<double> p;
  for (int row = 0; row < batch * kC * kH; ++row) {
    double s = 1e-12;
    for (int w = 0; w < kW; ++w) s += std::pow(std::fabs(l[row * kW + w]), 3);
    p.push_back(std::cbrt(s));
  }
  return p;
}

std::vector<float> Values(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(NormModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  for (int threads : {1, 4}) {
    dev.Threads(threads);
    test::LogRecorder log;
    DizirPredictor predictor(ModelBytes(), true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    for (int batch : {2, 1}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " batch " + std::to_string(batch));
      const std::vector<float> x = test::RandomFloats(batch * kC * kH * kW, 3 + batch, -2.f, 2.f);
      TensorZent* in = predictor.GetInput(0);
      in->Resize({batch, kC, kH, kW});
      std::copy(x.begin(), x.end(), in->mutable_data<float>());
      // Diagonally dominant matrices.
      std::vector<float> m = test::RandomFloats(batch * kM * kM, 9, -1.f, 1.f);
      for (int b = 0; b < batch; ++b) {
        for (int i = 0; i < kM; ++i) m[b * kM * kM + i * kM + i] += 4.f;
      }
      TensorZent* min = predictor.GetInput(1);
      min->Resize({batch, kM, kM});
      std::copy(m.begin(), m.end(), min->mutable_data<float>());
      predictor.Run();

      EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({batch, kC, kH}));
      EXPECT_TRUE(test::ExpectNear(Reference(x, batch), Values(predictor.GetOutput(0)), 1e-4));
      const std::vector<float> inv = Values(predictor.GetOutput(1));
      ASSERT_EQ(inv.size(), m.size());
      for (int b = 0; b < batch; ++b) {
        std::vector<double> product, eye;
        for (int i = 0; i < kM; ++i) {
          for (int j = 0; j < kM; ++j) {
            double s = 0;
            for (int k = 0; k < kM; ++k) s += double(m[b * 9 + i * 3 + k]) * inv[b * 9 + k * 3 + j];
            product.push_back(s);
            eye.push_back(i == j);
          }
        }
        EXPECT_TRUE(
            test::ExpectNear(eye, std::vector<float>(product.begin(), product.end()), 1e-5));
      }
    }
  }
}

// A matrix singular only in its last pivot is data: [[2, 0, 0], [0, 2, 0],
// [2, 2, 0]] eliminates exactly to U = [[2, 0, 0], [0, 2, 0], [0, 0, 0]];
// U^-1 then holds 1 / 0 = inf and 0 * inf = NaN in its last column, every
// row of U^-1 L^-1 takes an inf or a NaN, and the product with P (zeros in
// every column) makes all nine values NaN. The other matrix of the batch
// inverts as ever, and the predictor runs on.
TEST(NormModel, SingularLastPivotGivesNaNs) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  const std::vector<float> x = test::RandomFloats(kC * kH * kW, 5, -2.f, 2.f);
  TensorZent* in = predictor.GetInput(0);
  in->Resize({1, kC, kH, kW});
  std::copy(x.begin(), x.end(), in->mutable_data<float>());
  const std::vector<float> m = {2, 0, 0, 0, 2, 0, 2, 2, 0, 4, 0, 0, 0, 2, 0, 0, 0, -8};
  TensorZent* min = predictor.GetInput(1);
  min->Resize({2, kM, kM});
  std::copy(m.begin(), m.end(), min->mutable_data<float>());
  for (int run = 0; run < 2; ++run) {
    predictor.Run();
    const std::vector<float> inv = Values(predictor.GetOutput(1));
    ASSERT_EQ(inv.size(), m.size());
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::isnan(inv[i])) << i << ": " << inv[i];
    EXPECT_EQ(std::vector<float>(inv.begin() + 9, inv.end()),
              (std::vector<float>{0.25f, 0, 0, 0, 0.5f, 0, 0, 0, -0.125f}));
  }
  EXPECT_TRUE(test::ExpectNear(Reference(x, 1), Values(predictor.GetOutput(0)), 1e-4));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// A model built with the tooling holding two layer_norm operators: rows of
// the last dimension with a persistable scale and bias, then rows of the
// two trailing dimensions without either; run through the light predictor
// as the batch changes, at 1 and 4 threads, against a plain reference in
// double (Mean and Variance included).
#include <gtest/gtest.h>

#include <cmath>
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
using namespace networks::layer_norm_model;  // NOLINT

// Rows of `cols` values normalised in place; their means and variances.
void Normalise(std::vector<double>* x, int cols, const std::vector<float>& s,
               const std::vector<float>& b, std::vector<double>* means, std::vector<double>* vars) {
  for (size_t r = 0; r * cols < x->size(); ++r) {
    double mean = 0, var = 0;
    for (int i = 0; i < cols; ++i) mean += (*x)[r * cols + i];
    mean /= cols;
    for (int i = 0; i < cols; ++i) var += std::pow((*x)[r * cols + i] - mean, 2);
    var /= cols;
    means->push_back(mean);
    vars->push_back(var);
    for (int i = 0; i < cols; ++i) {
      double& v = (*x)[r * cols + i];
      v = (v - mean) / std::sqrt(var + kEps);
      if (!s.empty()) v = v * s[i] + b[i];
    }
  }
}

std::vector<float> Out(const DizirPredictor& p, int i) {
  const TensorZent* t = p.GetOutput(i);
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(LayerNormModel, MatchesThePlainReference) {
  for (int threads : {1, 4}) {
    test::ScopedDevice dev;
    dev.Threads(threads);
    test::LogRecorder log;
    DizirPredictor predictor(ModelBytes(), true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    for (int64_t n : {2, 1, 4}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, batch " + std::to_string(n));
      const std::vector<float> x =
          test::RandomFloats(static_cast<size_t>(n * kC * kW), static_cast<uint32_t>(n), -3, 3);
      TensorZent* in = predictor.GetInput(0);
      in->Resize({n, kC, kW});
      std::copy(x.begin(), x.end(), in->mutable_data<float>());
      predictor.Run();

      std::vector<double> y(x.begin(), x.end()), m1, v1, m2, v2;
      Normalise(&y, kW, Scale(), Bias(), &m1, &v1);
      std::vector<double> y1 = y;
      Normalise(&y, kC * kW, {}, {}, &m2, &v2);
      EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, kC, kW}));
      EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({n * kC}));
      EXPECT_EQ(predictor.GetOutput(4)->dims(), DDim({n}));
      EXPECT_TRUE(test::ExpectNear(y1, Out(predictor, 0), 1e-4, 1e-5));
      EXPECT_TRUE(test::ExpectNear(m1, Out(predictor, 1), 1e-5, 1e-6));
      EXPECT_TRUE(test::ExpectNear(v1, Out(predictor, 2), 1e-5, 1e-6));
      EXPECT_TRUE(test::ExpectNear(y, Out(predictor, 3), 1e-4, 1e-5));
      EXPECT_TRUE(test::ExpectNear(v2, Out(predictor, 4), 1e-4, 1e-5));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

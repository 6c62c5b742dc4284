// A model built with the tooling on the resampling and sampling kernels, run
// through the light predictor: a bilinear_interp_v2 by a scale list, a
// nearest_interp sized by an OutSize tensor, an affine_grid into a
// grid_sampler, then affine_channel, dropout and axpy; and a model of the
// first version's size rule (attribute sizes against the attribute scale).
// Every operator names its kernel. Checked against plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/interp_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/tensor_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using namespace networks::resample_model;  // NOLINT

std::vector<float> Values(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

std::vector<float> Plane(const std::vector<float>& x, int c, int size) {
  return std::vector<float>(x.begin() + c * size, x.begin() + (c + 1) * size);
}

// Bilinear sampling with border padding and half-pixel coordinates.
float Sample(const std::vector<float>& plane, float gx, float gy) {
  auto coord = [](float g, int size) {
    const double v = std::fma(static_cast<double>(g + 1.f) * 0.5, size, -0.5);
    return std::min(std::max(static_cast<float>(v), 0.f), float(size - 1));
  };
  const float ix = coord(gx, kW), iy = coord(gy, kH);
  const int x0 = int(std::floor(ix)), y0 = int(std::floor(iy));
  auto at = [&](int xx, int yy) {
    return xx < kW && yy < kH ? plane[size_t(yy) * kW + xx] : 0.f;
  };
  const float dx = ix - x0, dy = iy - y0, wx = (x0 + 1) - ix, wy = (y0 + 1) - iy;
  const float bottom = std::fma(at(x0 + 1, y0 + 1), dx, at(x0, y0 + 1) * wx);
  const float top = std::fma(at(x0 + 1, y0), dx, at(x0, y0) * wx);
  return std::fma(bottom, dy, top * wy);
}

TEST(ResampleModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<float> x = test::SmallInts(kC * kH * kW, seed, -9, 9);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({1, kC, kH, kW});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    predictor.Run();

    std::vector<float> up, near;
    for (int c = 0; c < kC; ++c) {
      for (float v : test::RefBilinear(Plane(x, c, kH * kW), kH, kW, 7, 12, false, 0)) up.push_back(v);
      for (float v : test::RefNearest(Plane(x, c, kH * kW), kH, kW, 7, 9, true, 4.f / 6.f, 5.f / 8.f))
        near.push_back(v);
    }
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({1, kC, 7, 12}));
    EXPECT_TRUE(test::BitEqual(up, Values(predictor.GetOutput(0))));
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({1, kC, 7, 9}));
    EXPECT_TRUE(test::BitEqual(near, Values(predictor.GetOutput(1))));

    // The grid in closed form: theta times the pixel centres.
    const std::vector<float> grid = Values(predictor.GetOutput(2));
    std::vector<double> want_grid;
    for (int h = 0; h < kH; ++h)
      for (int w = 0; w < kW; ++w) {
        const double gx = (2.0 * w + 1) / kW - 1, gy = (2.0 * h + 1) / kH - 1;
        want_grid.push_back(kTheta[0] * gx + kTheta[1] * gy + kTheta[2]);
        want_grid.push_back(kTheta[3] * gx + kTheta[4] * gy + kTheta[5]);
      }
    EXPECT_EQ(predictor.GetOutput(2)->dims(), DDim({1, kH, kW, 2}));
    EXPECT_TRUE(test::ExpectNear(want_grid, grid, 1e-5));

    // Sampled on that grid, then per-channel affine, dropout and axpy.
    std::vector<double> want;
    for (int c = 0; c < kC; ++c) {
      const std::vector<float> plane = Plane(x, c, kH * kW);
      for (int i = 0; i < kH * kW; ++i) {
        const float s = Sample(plane, grid[2 * i], grid[2 * i + 1]);
        const double ac = std::fma(kChannelScale[c], s, kChannelBias[c]);
        want.push_back(kAxpyScale[c] * (ac * 0.75) + x[c * kH * kW + i]);
      }
    }
    EXPECT_EQ(predictor.GetOutput(3)->dims(), DDim({1, kC, kH, kW}));
    EXPECT_TRUE(test::ExpectNear(want, Values(predictor.GetOutput(3)), 1e-5));
  }
}

// The first version's attribute scale sizes the output only where the
// attribute sizes are below 1 (trunc(scale * in + 0.5)); attribute sizes of
// 1 or more win over it. On a 3 x 4 input: sizes 0 and scale 1.5 give
// 5 x 6, sizes 9 x 9 and scale 2 give 9 x 9; nearest_interp alike.
std::string InterpSizeModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, 2, 3, 4});
  for (const char* v : {"rounded", "sized", "near"}) b.AddTensorVar(v, mw::var_type::kFP32, {});
  b.AddFeed("x", 0);
  const auto interp = [&](const char* type, const char* out, int size, float scale) {
    b.AddOp(type)
        .Input("X", {"x"})
        .Output("Out", {out})
        .SetInt("out_h", size)
        .SetInt("out_w", size)
        .SetFloat("scale", scale)
        .SetBool("align_corners", false)
        .SetInt("align_mode", 0)
        .SetString("interp_method", "bilinear")
        .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  interp("bilinear_interp", "rounded", 0, 1.5f);
  interp("bilinear_interp", "sized", 9, 2.f);
  interp("nearest_interp", "near", 0, 1.5f);
  b.AddFetch("rounded", 0);
  b.AddFetch("sized", 1);
  b.AddFetch("near", 2);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(InterpSizeModel, AttributeScaleServesOnlySizesBelowOne) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(InterpSizeModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const std::vector<float> x = test::SmallInts(2 * 3 * 4, 4, -9, 9);
  TensorZent* in = predictor.GetInput(0);
  in->Resize({1, 2, 3, 4});
  std::copy(x.begin(), x.end(), in->mutable_data<float>());
  predictor.Run();
  std::vector<float> rounded, sized, near;
  for (int c = 0; c < 2; ++c) {
    for (float v : test::RefBilinear(Plane(x, c, 12), 3, 4, 5, 6, false, 0)) rounded.push_back(v);
    for (float v : test::RefBilinear(Plane(x, c, 12), 3, 4, 9, 9, false, 0)) sized.push_back(v);
    for (float v : test::RefNearest(Plane(x, c, 12), 3, 4, 5, 6, false, 3.f / 5.f, 4.f / 6.f))
      near.push_back(v);
  }
  EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({1, 2, 5, 6}));
  EXPECT_TRUE(test::BitEqual(rounded, Values(predictor.GetOutput(0))));
  EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({1, 2, 9, 9}));
  EXPECT_TRUE(test::BitEqual(sized, Values(predictor.GetOutput(1))));
  EXPECT_EQ(predictor.GetOutput(2)->dims(), DDim({1, 2, 5, 6}));
  EXPECT_TRUE(test::BitEqual(near, Values(predictor.GetOutput(2))));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

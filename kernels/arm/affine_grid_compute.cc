/*
 * Turns a batch of 2 x 3 affine matrices into sampling grids, splitting the work between a cached
 * part and a per-launch part. ReInitWhenNeeded builds base_ from the requested height and width,
 * and Run multiplies it by each matrix of Theta. Run never builds the grid itself, so
 * ReInitWhenNeeded must have seen the current size first; base_h_ and base_w_ link the two and are
 * checked against Output.
 */
#include "kernels/arm/affine_grid_compute.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/gemm/sgemm.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/affine.h"
#include "operators/tensor_values.h"
#include "utils/data_storage.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

// lin(i) = fma(2 / d, i, o): from -1 to 1 with align_corners (d = L - 1,
// o = -1), else the pixel centres (d = L, o = -(L - 1) / L).
DataVector<float> Coordinates(int64_t extent, bool align_corners) {
  // For an extent of 4, align_corners gives d = 3 and o = -1, hence -1, -1/3, 1/3, 1. Without it d
  // = 4 and o = -0.75, hence -0.75, -0.25, 0.25, 0.75.
  const float l = static_cast<float>(extent);
  const float d = align_corners ? l - 1.f : l;
  const float o = align_corners ? -1.f : -(l - 1.f) / l;
  DataVector<float> v;
  CheckedResize(&v, static_cast<uint64_t>(extent), "affine_grid coordinates");
  for (int64_t i = 0; i < extent; ++i) v[i] = std::fma(2.f / d, static_cast<float>(i), o);
  return v;
}

}  // namespace

void AffineGridCompute::ReInitWhenNeeded() {
  operators::AffineGridParam& p = Param();
  // A non-empty output_shape attribute wins; the OutputShape tensor is read only when the
  // attribute is empty.
  const std::vector<int32_t> shape = p.output_shape.empty()
                                         ? operators::ReadInt32Values(p.OutputShape, 4, "OutputShape")
                                         : p.output_shape;
  CHECK_EQ(shape.size(), 4u) << "affine_grid: output_shape must hold 4 values";
  const int64_t h = shape[2];
  const int64_t w = shape[3];
  CHECK(h >= 0 && w >= 0) << "affine_grid: output size " << h << " x " << w;
  // The cached sizes start at -1, which h and w cannot equal after the check above, so the first
  // call builds the grid even for 0 x 0.
  if (h == base_h_ && w == base_w_) return;
  // Both below 2^31: the product cannot overflow.
  CHECK_LE(h * w, int64_t{std::numeric_limits<int32_t>::max()})
      << "affine_grid: grid of " << h << " x " << w << " positions too large";
  const DataVector<float> ys = Coordinates(h, p.align_corners);
  const DataVector<float> xs = Coordinates(w, p.align_corners);
  // Filling with 1 sets the third component of each position, so the loop below writes just x and
  // y. That 1 is what lets the matrix's last column act as a translation.
  CheckedAssign(&base_, static_cast<uint64_t>(h * w * 3), 1.f, "affine_grid base grid");
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      base_[3 * (y * w + x)] = xs[x];
      base_[3 * (y * w + x) + 1] = ys[y];
    }
  }
  base_h_ = h;
  base_w_ = w;
}

void AffineGridCompute::Run() {
  operators::AffineGridParam& p = Param();
  ARMContext& ctx = context()->GetArmContext();
  const DDim& theta = p.X->dims();
  const DDim& out_dims = p.Out->dims();
  CHECK(theta.size() == 3 && theta[1] == 2 && theta[2] == 3)
      << "affine_grid: Theta must be [N, 2, 3], not " << theta;
  CHECK(out_dims.size() == 4 && out_dims[0] == theta[0] && out_dims[3] == 2)
      << "affine_grid: Output " << out_dims << " is not [N, H, W, 2] for Theta " << theta;
  CHECK(out_dims[1] == base_h_ && out_dims[2] == base_w_)
      << "affine_grid: Output " << out_dims << " does not hold the " << base_h_ << " x "
      << base_w_ << " grid";
  const int64_t m = base_h_ * base_w_;
  CHECK_LE(m, int64_t{std::numeric_limits<int32_t>::max()}) << "affine_grid: grid too large";
  CheckHolds<float>(p.X, "affine_grid Theta");
  float* out = p.Out->mutable_data<float>();
  const float* t = p.X->data<float>();
  if (m == 0) return;
  for (int64_t n = 0; n < theta[0]; ++n) {
    // Multiplies base_ (m x 3) by the transpose of one 2 x 3 matrix, giving m rows of 2. With
    // matrix rows (a, b, c) and (d, e, f), position (x, y) becomes (a*x + b*y + c, d*x + e*y + f).
    // Theta advances by 6 floats per image and Output by 2 * m; the zero beta means old contents
    // of Output do not contribute.
    sgemm(false, true, static_cast<int>(m), 2, 3, 1.f, base_.data(), 3, t + n * 6, 3, 0.f,
          out + n * m * 2, 2, nullptr, false, FusedActivation(), &ctx);
  }
}

MORVIK_REGISTER_KERNELS(affine_grid_compute) {
  RegisterArmKernel<AffineGridCompute>("affine_grid", "def", {ArmTensor(), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

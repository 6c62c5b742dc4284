// One-operator models on the int8 matmul_v2 kernel, named by its kernel
// type, run through the predictor: int8 X and a stored int8 Y, the
// products scaled by X's scale, alpha and Y's scale of each output column
// (or its one scale). Powers of two keep the float results exact:
//  - batched X [2, 3, 5] times Y [5, 4], a scale per column, alpha 2;
//  - X [5, 3] and Y [4, 5], both transposed, one scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/kernel_case.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::IntValues;
using test::KernelCase;

constexpr float kXScale = 0.5f;

TEST(Int8AliasModel, MatmulV2OfInt8Operands) {
  struct Row {
    std::vector<int64_t> x_dims, y_dims, out_dims;
    bool trans_x, trans_y;
    float alpha;
    std::vector<float> y_scale;
  };
  const std::vector<Row> rows = {
      {{2, 3, 5}, {5, 4}, {2, 3, 4}, false, false, 2.f, {0.25f, 0.5f, 1.f, 2.f}},
      {{5, 3}, {4, 5}, {3, 4}, true, true, 1.f, {0.125f}},
  };
  for (const Row& row : rows) {
    const size_t nx = static_cast<size_t>(row.x_dims[0] * row.x_dims[1] *
                                          (row.x_dims.size() == 3 ? row.x_dims[2] : 1));
    const std::vector<double> x = IntValues(nx, 81, -127, 127);
    const std::vector<double> y = IntValues(20, 82, -127, 127);
    const int64_t m = row.out_dims[row.out_dims.size() - 2], n = row.out_dims.back(), k = 5;
    const int64_t batches = row.out_dims.size() == 3 ? row.out_dims[0] : 1;
    std::vector<double> want;
    for (int64_t b = 0; b < batches; ++b) {
      for (int64_t i = 0; i < m; ++i) {
        for (int64_t j = 0; j < n; ++j) {
          double sum = 0;
          for (int64_t p = 0; p < k; ++p) {
            const double xv =
                x[static_cast<size_t>(b * m * k + (row.trans_x ? p * m + i : i * k + p))];
            const double yv = y[static_cast<size_t>(row.trans_y ? j * k + p : p * n + j)];
            sum += xv * yv;
          }
          const float ys = row.y_scale.size() == 1 ? row.y_scale[0] : row.y_scale[j];
          want.push_back(sum * kXScale * row.alpha * ys);
        }
      }
    }
    KernelCase c("matmul_v2", "def",
                 Place(TargetType::kARM, PrecisionType::kInt8, DataLayoutType::kNCHW));
    c.In("X", mw::var_type::kInt8, row.x_dims, x)
        .Stored("Y", mw::var_type::kInt8, row.y_dims, y)
        .Out("Out", mw::var_type::kFP32, row.out_dims, want);
    c.attrs = [row](mw::OpDef& op) {
      op.SetBool("trans_x", row.trans_x).SetBool("trans_y", row.trans_y);
      op.SetFloat("alpha", row.alpha).SetBool("enable_int8", true);
      op.SetFloats("X0_scale", {kXScale}).SetFloats("Y0_scale", row.y_scale);
    };
    test::ExpectKernelCase(c);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

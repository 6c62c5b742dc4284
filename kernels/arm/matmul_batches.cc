/*
 * Works out how far the operand pointers move per batch, and narrows extents to the int the GEMM
 * calls take.
 */
#include "kernels/arm/matmul_batches.h"

#include <limits>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

MatrixBatches BatchesOf(const DDim& x_dims, const DDim& y_dims, int64_t out_step) {
  const int rx = static_cast<int>(x_dims.size());
  const int ry = static_cast<int>(y_dims.size());
  const int64_t sum_x = x_dims.count(0, rx - 2);
  const int64_t sum_y = y_dims.count(0, ry - 2);
  // Compares the products only: leading dims [2, 3] and [6] match.
  if (rx >= 3 && ry >= 3) {
    CHECK_EQ(sum_x, sum_y) << "sum_x(x_dims[0]+..x_dims[size()-2]) must be equal with "
                              "sum_y(y_dims[0]+..y_dims[size()-2])";
  }
  MatrixBatches b;
  // X of [2, 3, 4, 5] with Y of [5, 6] gives count 6, x_step 20 and y_step 0.
  b.count = rx >= 3 ? sum_x : sum_y;
  if (rx >= 3) b.x_step = x_dims[rx - 2] * x_dims[rx - 1];
  if (ry >= 3) b.y_step = y_dims[ry - 2] * y_dims[ry - 1];
  b.out_step = out_step;
  return b;
}

int GemmExtent(int64_t extent, const char* name) {
  CHECK(extent >= 0 && extent <= std::numeric_limits<int>::max())
      << name << " " << extent << " is no GEMM extent (0 to 2^31 - 1)";
  return static_cast<int>(extent);
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

// The contraction check shared by the matrix-product operators ("matmul",
// "matmul_v2") for two operands of rank 2 or more: the last extent of
// op(X) must equal the first of op(Y), op transposing the last two dims.
#pragma once

#include "core/dim.h"

namespace morvik {
namespace zent {
namespace operators {

// Fatal, naming the two extents compared and both shapes, e.g.
//   Check failed: (x_dims[x_dims.size() - 1] == y_dims[y_dims.size() - 2]): 3!==4
//   not supported x_dims({2,3}) and y_dims({4,5})
void CheckMatrixContraction(const DDim& x_dims, const DDim& y_dims, bool transpose_x,
                            bool transpose_y);

}  // namespace operators
}  // namespace zent
}  // namespace morvik

/*
 * Picks, from the two transpose flags, the one pair of extents that a matrix product must share,
 * and aborts when they differ; leading batch extents are not compared.
 */
#include "operators/matrix_contraction.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// The expressions are spelled out in each CHECK_EQ: their text is the line.
void CheckMatrixContraction(const DDim& x_dims, const DDim& y_dims, bool transpose_x,
                            bool transpose_y) {
  if (!transpose_x && !transpose_y) {
    CHECK_EQ(x_dims[x_dims.size() - 1], y_dims[y_dims.size() - 2])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  } else if (!transpose_x) {
    // Transposing Y puts its last extent first: X {2,3} with Y {5,3} compares 3 with 3.
    CHECK_EQ(x_dims[x_dims.size() - 1], y_dims[y_dims.size() - 1])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  } else if (!transpose_y) {
    CHECK_EQ(x_dims[x_dims.size() - 2], y_dims[y_dims.size() - 2])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  } else {
    // With both transposed, X {3,2} and Y {5,3} compare 3 with 3.
    CHECK_EQ(x_dims[x_dims.size() - 2], y_dims[y_dims.size() - 1])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  }
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

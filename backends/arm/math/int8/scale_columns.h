// Column scaling of a row-major float matrix, in place:
//   data[r][c] *= scale[c] for r < rows, c < cols.
// The int8 products scale rows; mul and matmul scale their results by the
// weight scales of Y's columns with this afterwards.
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void scale_columns(float* data, const float* scale, int rows, int cols);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

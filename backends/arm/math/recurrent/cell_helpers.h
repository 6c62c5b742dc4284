// Small helpers of the recurrent-cell kernels: row-wise bias, row
// addresses, element-wise multiply-add and the largest magnitude. All run
// on the calling thread.
#pragma once

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// input viewed as dim 0 rows of numel / rows columns (0 columns without
// rows): bias[j] added to columns [start_w, min(end_w, width)) of every row.
void add_bias_rowwise(TensorZent* input, const TensorZent* bias, int start_w, int end_w);

// The address of row `start` of input viewed as above, or one past the end
// when start is not below the row count.
float* row_offset(TensorZent& input, int start);

// out[i] = in[i] + a[i] * b[i] (fused), or in[i] * a[i] when b is null; out
// may be in.
void vector_dot(float* out, const float* in, const float* a, int size, const float* b = nullptr);

// max |data[i]| over i < n, the first of equal magnitudes; 0 when n <= 0.
float find_abs_max(const float* data, int n);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

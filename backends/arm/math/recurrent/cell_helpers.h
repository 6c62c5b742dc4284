// Small helpers of the recurrent-cell kernels: row-wise bias, row
// addresses, element-wise multiply-add and the largest magnitude. All run
// on the calling thread.
#pragma once

#include <cstdint>
#include <vector>

#include "core/context.h"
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

// An int8 copy of a float block and the scale that maps it back.
struct DynamicQuant {
  std::vector<int8_t> values;
  float scale{0.f};
};

// With m = 2^(bit_length - 1) - 1 and absmax the largest magnitude: scale
// = absmax / m (absmax * (1 / m) with reciprocal_scale) and every value
// round(x * (1 / scale)), ties away from zero; all zeros when absmax is 0.
// bit_length outside [2, 8] is fatal (the values would not fit 8 bits).
DynamicQuant quantize_rows_dynamic(const float* values, int count, int bit_length,
                                   bool reciprocal_scale = false);

// The int8 hidden product of the recurrent kernels: the rows x frame states
// quantised as one block, times the int8 weight (frame x cols, dense) by
// gemm_s8, column j scaled by the state scale times col_scales[j], added to
// gate (rows of row stride ldg).
void add_int8_hidden_product(const float* states, int rows, int frame, const int8_t* weight,
                             int cols, const float* col_scales, int bit_length,
                             bool reciprocal_scale, float* gate, int ldg,
                             Context<TargetType::kARM>* ctx);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

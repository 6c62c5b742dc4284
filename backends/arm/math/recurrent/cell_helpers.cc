/*
 * Provides the small float and int8 steps that the recurrent cells share. The first two helpers
 * view a tensor as dim 0 rows, and the rest work on raw float blocks. add_int8_hidden_product
 * chains the quantised path: find_abs_max sets the scale, quantize_rows_dynamic makes the int8
 * copy, gemm_s8 multiplies it, and the result is scaled back to float and added to the gate rows.
 * No state is kept between calls.
 */
#include "backends/arm/math/recurrent/cell_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backends/arm/math/int8/gemm_s8.h"
#include "backends/arm/math/neon.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// Rows and columns of a tensor viewed as dim 0 rows.
void RowsCols(const TensorZent& t, int64_t* rows, int64_t* cols) {
  *rows = t.dims().size() > 0 ? t.dims()[0] : 0;
  *cols = *rows > 0 ? t.numel() / *rows : 0;
}

}  // namespace

void add_bias_rowwise(TensorZent* input, const TensorZent* bias, int start_w, int end_w) {
  int64_t rows = 0, cols = 0;
  RowsCols(*input, &rows, &cols);
  float* data = input->mutable_data<float>();
  const float* b = bias->data<float>();
  // bias is indexed by the absolute column, not relative to start_w. With 6 columns, start_w 2 and
  // end_w 10, bias[2] to bias[5] are added.
  const int64_t end = std::min<int64_t>(end_w, cols);
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t j = start_w; j < end; ++j) data[r * cols + j] += b[j];
  }
}

float* row_offset(TensorZent& input, int start) {
  int64_t rows = 0, cols = 0;
  RowsCols(input, &rows, &cols);
  const int64_t offset = start < rows ? start * cols : input.numel();
  return input.mutable_data<float>() + offset;
}

void vector_dot(float* out, const float* in, const float* a, int size, const float* b) {
  int i = 0;
  if (b != nullptr) {
    for (; i + 4 <= size; i += 4) {
      vst1q_f32(out + i, vfmaq_f32(vld1q_f32(in + i), vld1q_f32(a + i), vld1q_f32(b + i)));
    }
    // std::fma rounds once, as the vector lanes do, so the tail elements follow the same
    // arithmetic.
    for (; i < size; ++i) out[i] = std::fma(a[i], b[i], in[i]);
  } else {
    for (; i + 4 <= size; i += 4) {
      vst1q_f32(out + i, vmulq_f32(vld1q_f32(in + i), vld1q_f32(a + i)));
    }
    for (; i < size; ++i) out[i] = in[i] * a[i];
  }
}

float find_abs_max(const float* data, int n) {
  float best = 0.f;
  for (int i = 0; i < n; ++i) {
    const float m = std::fabs(data[i]);
    // Taking element 0 unconditionally means a NaN there stays the result, since no later
    // comparison with it is true; a NaN further on is passed over.
    if (i == 0 || m > best) best = m;
  }
  return best;
}

DynamicQuant quantize_rows_dynamic(const float* values, int count, int bit_length,
                                   bool reciprocal_scale) {
  CHECK(bit_length >= 2 && bit_length <= 8)
      << "quantised recurrent states need a bit_length in [2, 8], not " << bit_length;
  // The symmetric limit: 8 bits give 127 and 4 bits give 7, so the lowest int8 value is not used.
  const float m = static_cast<float>((1 << (bit_length - 1)) - 1);
  const float absmax = find_abs_max(values, count);
  DynamicQuant q;
  q.values.assign(static_cast<size_t>(std::max(count, 0)), 0);
  q.scale = reciprocal_scale ? absmax * (1.f / m) : absmax / m;
  // An all-zero block leaves before the division by a zero scale.
  if (absmax == 0.f) return q;
  const float inv = 1.f / q.scale;
  for (int i = 0; i < count; ++i) {
    // With absmax 2.54 and 8 bits the scale is 0.02, so 0.5 becomes 25 and -2.54 becomes -127.
    q.values[i] = static_cast<int8_t>(std::round(values[i] * inv));
  }
  return q;
}

void add_int8_hidden_product(const float* states, int rows, int frame, const int8_t* weight,
                             int cols, const float* col_scales, int bit_length,
                             bool reciprocal_scale, float* gate, int ldg,
                             Context<TargetType::kARM>* ctx) {
  if (rows <= 0 || cols <= 0 || frame <= 0) return;
  const DynamicQuant q = quantize_rows_dynamic(states, rows * frame, bit_length, reciprocal_scale);
  // Unit row scales leave the real scaling to the loop below, where it varies by column.
  const std::vector<float> ones(static_cast<size_t>(rows), 1.f);
  std::vector<float> sums(static_cast<size_t>(rows) * cols);
  gemm_s8<float>(false, false, rows, cols, frame, q.values.data(), weight, sums.data(), nullptr,
                 false, ones.data(), FusedActivation(), ctx);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      // ldg may exceed cols, which lets the product land in some chunks of a wider gate row and
      // leave the others alone.
      gate[static_cast<int64_t>(i) * ldg + j] +=
          sums[static_cast<size_t>(i) * cols + j] * (q.scale * col_scales[j]);
    }
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

#include "backends/arm/math/recurrent/cell_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backends/arm/math/neon.h"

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
    if (i == 0 || m > best) best = m;
  }
  return best;
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

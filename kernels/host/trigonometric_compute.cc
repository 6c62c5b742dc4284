/*
 * Computes elementwise sine and cosine, and the cosine similarity of matrix rows. The first two
 * pass a lambda to MapFloats. CosSimCompute accumulates both squared norms and the dot product in
 * one pass over a row, then stores the norms and the quotient.
 */
#include "kernels/host/trigonometric_compute.h"

#include <cmath>
#include <cstdint>

#include "kernels/host/map_floats.h"
#include "kernels/operand_checks.h"
#include "operators/params/trigonometric.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void SinCompute::Run() {
  MapFloats(Param().X, Param().Out, [](float v) { return std::sin(v); });
}

void CosCompute::Run() {
  MapFloats(Param().X, Param().Out, [](float v) { return std::cos(v); });
}

template <typename T>
void CosSimCompute<T>::Run() {
  const operators::CosSimParam& p = this->Param();
  const int64_t rows_x = p.x->dims()[0];
  const int64_t rows_y = p.y->dims()[0];
  T* x_norm = p.x_norm->template mutable_data<T>();
  T* y_norm = p.y_norm->template mutable_data<T>();
  T* out = p.out->template mutable_data<T>();
  CheckHolds<T>(p.x, "X");
  CheckHolds<T>(p.y, "Y");
  const T* x = p.x->template data<T>();
  const T* y = p.y->template data<T>();
  // Dimensions after the first are flattened: x of {2, 3, 4} is 2 rows of 12.
  const int64_t cols = p.x->dims().count(1, static_cast<int>(p.x->dims().size()));
  const bool same_rows = rows_x == rows_y;
  for (int64_t i = 0; i < rows_x; ++i) {
    const T* a = x + i * cols;
    // The stride and row length come from x, so the rows of y must be equally wide.
    const T* b = same_rows ? y + i * cols : y;
    T xx = 0, yy = 0, xy = 0;
    for (int64_t j = 0; j < cols; ++j) {
      // fma rounds once per step; a separate multiply and add could change the last bits of the
      // results.
      xx = std::fma(a[j], a[j], xx);
      yy = std::fma(b[j], b[j], yy);
      xy = std::fma(b[j], a[j], xy);
    }
    const T nx = std::sqrt(xx), ny = std::sqrt(yy);
    // A shared row of y has a single norm, stored on the first pass only.
    if (same_rows || i == 0) y_norm[i] = ny;
    x_norm[i] = nx;
    // For rows (3, 4) and (4, 3), xy is 24 and both norms are 5, giving 0.96.
    out[i] = xy / (nx * ny);
  }
  // The single row of y also has its norm when x has no rows.
  if (rows_x == 0 && rows_y == 1) {
    T yy = 0;
    for (int64_t j = 0; j < p.y->numel(); ++j) yy = std::fma(y[j], y[j], yy);
    y_norm[0] = std::sqrt(yy);
  }
}

// Pairs with the extern template declaration in the header, which keeps other units from
// instantiating it themselves.
template class CosSimCompute<float>;

MORVIK_REGISTER_KERNELS(trigonometric_compute) {
  const KernelBindingType t = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<SinCompute>("sin", "def", {t, t});
  RegisterHostKernel<CosCompute>("cos", "def", {t, t});
  RegisterHostKernel<CosSimCompute<float>>("cos_sim", "def", {t, t, t, t, t});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

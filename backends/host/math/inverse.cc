/*
 * Inverts a batch of float matrices one after another. Each is copied into scratch and factored
 * with row pivoting; then both triangular factors are inverted where they stand and multiplied
 * back together with the row permutation. The four scratch tables are shared by the whole batch,
 * so each matrix starts by refilling them.
 */
#include "backends/host/math/inverse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

void partialLU(float* U, float* L, float* P, int n) {
  if (n < 2) return;
  for (int j = 0; j + 1 < n; ++j) {
    int j_swap = j;
    for (int d = j + 1; d < n; ++d) {
      if (std::abs(U[d * n + j]) > std::abs(U[j_swap * n + j])) j_swap = d;
    }
    // A NaN pivot fails this test too, since comparisons with NaN are false.
    CHECK_GT(std::abs(U[j_swap * n + j]), 0) << "the input matrix is not invertible";
    if (j_swap != j) {
      for (int c = j; c < n; ++c) std::swap(U[j * n + c], U[j_swap * n + c]);
      // Multipliers already stored follow their rows; the unit diagonal stays in place.
      for (int c = 0; c < j; ++c) std::swap(L[j * n + c], L[j_swap * n + c]);
      for (int c = 0; c < n; ++c) std::swap(P[j * n + c], P[j_swap * n + c]);
    }
    for (int k = j + 1; k < n; ++k) {
      const float m = U[k * n + j] / U[j * n + j];
      L[k * n + j] = m;
      U[k * n + j] = std::fma(-U[j * n + j], m, U[k * n + j]);
      for (int l = j + 1; l < n; ++l) U[k * n + l] = std::fma(-U[j * n + l], m, U[k * n + l]);
    }
  }
  // The last diagonal entry is not tested: a zero there is data, and the
  // inversion then yields infinities and NaNs.
}

namespace {

// dst = a . b, n x n, each element a fused chain from 0.
void Product(const float* a, const float* b, float* dst, int n) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      float s = 0.f;
      for (int k = 0; k < n; ++k) s = std::fma(a[i * n + k], b[k * n + j], s);
      dst[i * n + j] = s;
    }
  }
}

void InvertOne(const float* a, float* out, int n, float* L, float* U, float* P, float* T) {
  const size_t nn = static_cast<size_t>(n) * n;
  std::fill(P, P + nn, 0.f);
  for (int i = 0; i < n; ++i) P[i * n + i] = 1.f;
  std::copy(P, P + nn, L);
  std::copy(a, a + nn, U);
  partialLU(U, L, P, n);
  // L^-1 in place (unit lower triangular).
  for (int i = 0; i < n; ++i) {
    // Going down column i, L[t][i] is already inverted for t > i, while L[j][t] is still the
    // factor because later columns are untouched.
    for (int j = i + 1; j < n; ++j) {
      float s = 0.f;
      for (int t = i; t < j; ++t) s = std::fma(L[t * n + i], L[j * n + t], s);
      L[j * n + i] = -s;
    }
  }
  // U^-1 in place (upper triangular), columns from the last.
  for (int d = n - 1; d >= 0; --d) {
    // Columns run from the last because column d needs the original entries, diagonal included, of
    // the columns before it. U = [4 4; 0 1] gives -(4 * 1) / 4 = -1 at the top right.
    U[d * n + d] = 1.f / U[d * n + d];
    for (int i = d - 1; i >= 0; --i) {
      float s = 0.f;
      for (int k = i + 1; k <= d; ++k) s = std::fma(U[i * n + k], U[k * n + d], s);
      U[i * n + d] = -s / U[i * n + i];
    }
  }
  // P.A = L.U makes the inverse U^-1 . L^-1 . P. T is separate because Product writes dst while
  // still reading its operands. For A = [1 2; 4 4] the rows swap, T is [0.5 -1; -0.25 1], and P
  // exchanges its columns: [-1 0.5; 1 -0.25].
  Product(U, L, T, n);
  Product(T, P, out, n);
}

}  // namespace

void inverse_func(const TensorZent* input, TensorZent* output) {
  const DDim& dims = input->dims();
  float* out = output->mutable_data<float>();
  if (input->numel() == 0) return;
  const int rank = static_cast<int>(dims.size());
  CHECK_GE(rank, 2) << "inverse: Input must have rank 2 or more";
  CHECK_EQ(dims[rank - 2], dims[rank - 1]) << "inverse: the matrices of Input must be square";
  CHECK_EQ(output->numel(), input->numel()) << "inverse: Output must be shaped like Input";
  const int64_t n64 = dims[rank - 1];
  // Keeps int indices such as i * n + j in range: 46340 squared is below 2^31, 46341 squared is
  // not.
  CHECK_LE(n64, 46340) << "inverse: matrix extent too large";
  const int n = static_cast<int>(n64);
  const int64_t batch = dims.count(0, rank - 2);
  const size_t nn = static_cast<size_t>(n) * n;
  std::vector<float> L(nn), U(nn), P(nn), T(nn);
  const float* in = input->data<float>();
  for (int64_t b = 0; b < batch; ++b) {
    InvertOne(in + b * nn, out + b * nn, n, L.data(), U.data(), P.data(), T.data());
  }
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik

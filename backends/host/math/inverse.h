// Inverse of the square matrices held in the last two dims of a float
// tensor (the leading dims are a batch), by LU factorisation with partial
// pivoting in single precision. On the calling thread.
#pragma once

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

// P.A = L.U in place: U holds A on entry and its factor on return (the
// entries below the diagonal keep the residues of the fused eliminations);
// L and P are n x n identities on entry. The pivot of a column is the first
// row of largest magnitude; a zero pivot in columns 0 .. n - 2 is fatal
// "the input matrix is not invertible". The last diagonal entry is not
// tested: a matrix singular only there inverts to infinities and NaNs.
void partialLU(float* U, float* L, float* P, int n);

// Output = Input^-1 matrix by matrix. An input without elements writes
// nothing; otherwise fatal unless Input has rank >= 2 with equal last two
// extents.
void inverse_func(const TensorZent* input, TensorZent* output);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik

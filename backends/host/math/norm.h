// Line norms of a tensor viewed as pre x n x post: a line is the n elements
// with the same (i, j). Both run on the calling thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace host {
namespace math {

// out(i, k, j) = x(i, k, j) / sqrt(epsilon + sum over k of x^2), the sum a
// float chain of fused multiply-adds.
void norm_func(const float* x, int pre, int n, int post, float* out, float epsilon);

// out(i, j) = the porder-norm of line (i, j): (epsilon + sum |x|^porder)^(1
// / porder) summed in double; porder +inf gives the largest |x|, -inf the
// smallest (0 for an empty line); porder 0 gives epsilon plus the count of
// non-zero elements.
void p_norm(const float* x, int pre, int n, int post, float* out, float porder, float epsilon);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik

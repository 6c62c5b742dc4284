// Layer normalisation of the rows of a rows x cols matrix.
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// For each row r, in one OpenMP parallel region (each thread a run of rows): mean[r] and
// var[r] (the population variance from the sum and the sum of squares,
// clamped at 0), then out[r][j] = ((x - mean) / sqrt(epsilon + var)) *
// scale[j] + bias[j]. A null scale counts as 1, a null bias as 0. cols 0
// writes mean and var 0.
void matrix_norm_row(const float* x, const float* scale, const float* bias, float* out, float* mean,
                     float* var, int rows, int cols, float epsilon);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

// Softmax along one axis of a float tensor viewed as
// outer_num x axis_size x inner_num: out = e^(x - max) / sum e^(x - max)
// over each line (o, 0 .. axis_size - 1, i). Every routine splits its lines
// over the current OpenMP team (static schedule).
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// Any shape: one line per parallel iteration, library exp, 1 / sum.
void softmax_basic(const float* din, float* dout, int axis_size, int inner_num, int outer_num);
// Eight or four adjacent lines at once with the vector exponential and the
// refined reciprocal estimate of the sum. inner_num must be a multiple of
// 8 (4). The axis4 forms compute as if axis_size were 4.
void softmax_inner8_axis4(const float* din, float* dout, int axis_size, int inner_num,
                          int outer_num);
void softmax_inner4_axis4(const float* din, float* dout, int axis_size, int inner_num,
                          int outer_num);
void softmax_inner8(const float* din, float* dout, int axis_size, int inner_num, int outer_num);
void softmax_inner4(const float* din, float* dout, int axis_size, int inner_num, int outer_num);
// inner_num = 1, contiguous lines. The large form needs axis_size >= 4 and
// takes the vector exponential over whole groups of four.
void softmax_inner1_large_axis(const float* din, float* dout, int outer_num, int axis_size);
void softmax_inner1_small_axis(const float* din, float* dout, int outer_num, int axis_size);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

// dout = (din * scale + shift)^power over an array.
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// The multiplication, the addition and the power are each skipped when
// they would not change the value (|scale - 1|, |shift|, |power - 1| below
// 1e-6). Blocks of 16 go to one OpenMP parallel loop and use the vector
// power (VectorPower, the rules of powf); the last num mod 16 values are
// powf(fma(din, scale, shift), power) on the calling thread.
void power(const float* din, float* dout, int num, float scale, float shift, float power);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

// dout = -din over an array, on the calling thread.
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// Logs the information line "arm i:<i>" after each element.
void negative_func(const float* din, float* dout, int num);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

// y = x * scale + bias over an array, optionally followed by relu, relu6 or
// leaky relu, for float, int32 and int64; and a float per-channel form.
// Float y is one fused multiply-add; integer y wraps. dout may be din.
// The int32 forms split blocks of 16 over the current OpenMP team, the
// per-channel form the channels of each outer slice; the others run on the
// calling thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

template <typename T>
void scale(const T* din, T* dout, int num, T scale, T bias);
// max(y, 0)
template <typename T>
void scale_relu(const T* din, T* dout, int num, T scale, T bias);
// min(max(y, 0), six)
template <typename T>
void scale_relu6(const T* din, T* dout, int num, T scale, T bias, T six);
// y > 0 ? y : alpha * y
template <typename T>
void scale_leaky_relu(const T* din, T* dout, int num, T scale, T bias, T alpha);
// Data outer x channels x inner; x * scale[c] + bias[c].
template <typename T>
void scale_per_channel(const T* din, T* dout, int outer, int channels, int inner, const T* scale,
                       const T* bias);

template <>
void scale<float>(const float* din, float* dout, int num, float scale, float bias);
template <>
void scale<int32_t>(const int32_t* din, int32_t* dout, int num, int32_t scale, int32_t bias);
template <>
void scale<int64_t>(const int64_t* din, int64_t* dout, int num, int64_t scale, int64_t bias);
template <>
void scale_relu<float>(const float* din, float* dout, int num, float scale, float bias);
template <>
void scale_relu<int32_t>(const int32_t* din, int32_t* dout, int num, int32_t scale, int32_t bias);
template <>
void scale_relu<int64_t>(const int64_t* din, int64_t* dout, int num, int64_t scale, int64_t bias);
template <>
void scale_relu6<float>(const float* din, float* dout, int num, float scale, float bias, float six);
template <>
void scale_relu6<int32_t>(const int32_t* din, int32_t* dout, int num, int32_t scale, int32_t bias,
                          int32_t six);
template <>
void scale_relu6<int64_t>(const int64_t* din, int64_t* dout, int num, int64_t scale, int64_t bias,
                          int64_t six);
template <>
void scale_leaky_relu<float>(const float* din, float* dout, int num, float scale, float bias,
                             float alpha);
template <>
void scale_leaky_relu<int32_t>(const int32_t* din, int32_t* dout, int num, int32_t scale,
                               int32_t bias, int32_t alpha);
template <>
void scale_leaky_relu<int64_t>(const int64_t* din, int64_t* dout, int num, int64_t scale,
                               int64_t bias, int64_t alpha);
template <>
void scale_per_channel<float>(const float* din, float* dout, int outer, int channels, int inner,
                              const float* scale, const float* bias);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

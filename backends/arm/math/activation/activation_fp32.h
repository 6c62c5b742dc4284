// Point-wise activations, clipping and inference dropout on float arrays.
// Every routine reads din[i] before it writes dout[i], so dout may be din.
//
// Routines taking `threads` split the array into that many equal chunks of
// size / threads elements, run the chunks in an OpenMP loop (static
// schedule) and finish the size mod threads remaining elements on the
// calling thread; inside a chunk, vector steps come first and the chunk's
// remainder takes the scalar code (library exp/log). Vector and scalar
// results of the transcendental functions differ in the last bits, so the
// chunk count, not the team size, decides which elements take which path.
#pragma once

#include <cstdint>
#include <string>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// max(x, 0)
void act_relu(const float* din, float* dout, int size, int threads);
// x > 0 ? x : alpha * x
void act_leaky_relu(const float* din, float* dout, int size, int threads, float alpha);
// min(max(x, 0), coef)
void act_relu_clipped(const float* din, float* dout, int size, int threads, float coef);
// x > 0 ? x : slope * x over outer x channels x inner; mode "all" uses
// alpha[0], "channel" alpha[c], any other mode one slope per element.
void act_prelu(const float* din, float* dout, int outer, int channels, int inner, std::string mode,
               const float* alpha);
// 1 / (1 + e^-x)
void act_sigmoid(const float* din, float* dout, int size, int threads);
// tanh(x), the argument clamped to +-70.00008
void act_tanh(const float* din, float* dout, int size, int threads);
// x / (1 + e^(-beta * x))
void act_swish(const float* din, float* dout, int size, int threads, float beta);
// ln(x); vector lanes give NaN for x <= 0
void act_log(const float* din, float* dout, int size, int threads);
// e^x
void act_exp(const float* din, float* dout, int size, int threads);
// x * min(max(x + offset, 0), threshold) / scale
void act_hard_swish(const float* din, float* dout, int size, int threads, float threshold,
                    float scale, float offset);
// x > 0 ? x : alpha * (e^x - 1)
void act_elu(const float* din, float* dout, int size, int threads, float alpha);

// The remaining routines run on the calling thread.
// min(max(x * slope + offset, 0), 1), NaN giving 0
void act_hard_sigmoid(const float* din, float* dout, int64_t size, float slope, float offset);
// x * tanh(softplus(x)), softplus taken as x or e^x beyond +-threshold
void act_mish(const float* din, float* dout, int size, float threshold);
// approximate: 0.5 x (1 + tanh(0.79788456 (x + 0.044715 x^3))); else
// 0.5 x (1 + erf(x / sqrt(2)))
void act_gelu(const float* din, float* dout, int size, bool approximate);
void act_erf(const float* din, float* dout, int size);
// ln(e^(beta * x) + 1) / beta
void act_softplus(const float* din, float* dout, int size, float beta);
void act_floor(const float* din, float* dout, int size);
void act_sqrt(const float* din, float* dout, int size);
void act_rsqrt(const float* din, float* dout, int size);
void act_square(const float* din, float* dout, int size);
void act_reciprocal(const float* din, float* dout, int size);
// |x| by clearing the sign bit
void act_abs(const float* din, float* dout, int size);
// x > threshold ? x : 0
void act_thresholded_relu(const float* din, float* dout, int size, float threshold);
// 1, -1, or 0 for zeros and NaN
void act_sign(const float* din, float* dout, int size);

// min(max(x, min), max)
void clip_func(const float* din, int64_t n, float* dout, float min, float max);

// Inference dropout: x * (1 - dropout_prob), or a plain copy. Parallel over
// blocks of 16.
void dropout_down(const float* din, float* dout, int n, float dropout_prob);
void dropout_up(const float* din, float* dout, int n);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

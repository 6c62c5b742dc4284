/*
 * Applies scalar float functions to whole tensors. A Run reads its attributes into locals,
 * captures them in a lambda and passes that to Map, which checks X and leaves the element loop to
 * MapFloats. The functions keep no state between elements, except PRelu's, whose lambda counts its
 * calls to find the slope. RegisterHostActivations then enters each kernel in the registry through
 * Row.
 */
#include "kernels/host/activation_compute.h"

#include <cmath>
#include <cstdint>

#include "kernels/host/map_floats.h"
#include "kernels/host/prelu_slopes.h"
#include "kernels/operand_checks.h"
#include "operators/params/activation.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Out[i] = f(X[i]) over the elements of X.
template <typename F>
void Map(const operators::ActivationParam& param, F f) {
  CHECK(param.X);
  MapFloats(param.X, param.Out, f);
}

}  // namespace

void ReluCompute::Run() {
  Map(Param(), [](float x) { return std::fmax(x, 0.f); });
}

void LeakyReluCompute::Run() {
  const float alpha = Param().leaky_relu_alpha;
  // NaN fails the comparison and takes the multiplying branch, so it stays NaN, unlike in the
  // fmax-based kernels.
  Map(Param(), [alpha](float x) { return x > 0.f ? x : x * alpha; });
}

void ReluClippedCompute::Run() {
  const float coef = Param().relu_clipped_coef;
  Map(Param(), [coef](float x) { return std::fmin(std::fmax(x, 0.f), coef); });
}

// The slope index comes from counting calls of the lambda, so the elements must be visited one by
// one in storage order; a parallel or reordered loop would pair them with wrong slopes.
void PReluCompute::Run() {
  const operators::ActivationParam& param = Param();
  CHECK(param.X);
  CheckPreluSlopes(param);
  const float* alpha = param.prelu_alpha->data<float>();
  const std::string& mode = param.prelu_mode;
  // Every mode other than "all" and "channel" lands here and takes one slope per element of X,
  // batch axis included.
  if (mode != "all" && mode != "channel") {
    int64_t i = 0;
    Map(param, [alpha, &i](float x) {
      const float a = alpha[i++];
      return x > 0.f ? x : a * x;
    });
    return;
  }
  const DDim& dims = param.X->dims();
  const int64_t channels = dims[1];
  // Elements per channel plane. For X of [2, 3, 2, 2], inner is 4 and channels 3, so element 17
  // gives 17 / 4 = 4 and 4 % 3 = 1: channel 1 of the second image. The modulo restarts the
  // channels at each image.
  const int64_t inner = dims.count(2, static_cast<int>(dims.size()));
  const bool all = mode == "all";
  int64_t i = 0;
  Map(param, [&](float x) {
    const float a = all ? alpha[0] : alpha[i++ / inner % channels];
    return x > 0.f ? x : x * a;
  });
}

void SigmoidCompute::Run() {
  // For a large negative x the exponential overflows to infinity and the quotient becomes 0, so no
  // clamp is needed here.
  Map(Param(), [](float x) { return 1.f / (1.f + std::exp(-x)); });
}

void TanhCompute::Run() {
  Map(Param(), [](float x) {
    // The clamp keeps both exponentials finite. Float exp overflows a little above 88, and without
    // the limit the quotient would be infinity over infinity, a NaN; at the limit it is already 1
    // or -1.
    constexpr float kLimit = 70.00008f;
    float t = x > kLimit ? kLimit : x;
    t = std::fmax(t, -kLimit);
    const float ep = std::exp(t);
    const float en = std::exp(-t);
    return (ep - en) / (ep + en);
  });
}

void SwishCompute::Run() {
  const float beta = Param().swish_beta;
  Map(Param(), [beta](float x) { return x / (1.f + std::exp(-(beta * x))); });
}

void Relu6Compute::Run() {
  const float threshold = Param().relu6_threshold;
  Map(Param(), [threshold](float x) { return std::fmin(std::fmax(x, 0.f), threshold); });
}

void LogCompute::Run() {
  Map(Param(), [](float x) { return std::log(x); });
}

void ExpCompute::Run() {
  Map(Param(), [](float x) { return std::exp(x); });
}

void FloorCompute::Run() {
  Map(Param(), [](float x) { return std::floor(x); });
}

void HardSigmoidCompute::Run() {
  const float slope = Param().hard_sigmoid_slope;
  const float offset = Param().hard_sigmoid_offset;
  Map(Param(), [slope, offset](float x) {
    // The clamp to 1 runs before the clamp to 0, and this order decides the result for NaN. With
    // slope 0.2 and offset 0.5, x = 1 gives 0.7 and x = 4 gives 1.3, cut to 1.
    return std::fmax(std::fmin(std::fma(x, slope, offset), 1.f), 0.f);
  });
}

void RsqrtCompute::Run() {
  Map(Param(), [](float x) { return 1.f / std::sqrt(x); });
}

void SquareCompute::Run() {
  Map(Param(), [](float x) { return x * x; });
}

void HardSwishCompute::Run() {
  const operators::ActivationParam& p = Param();
  const float threshold = p.hard_swish_threshold;
  const float offset = p.hard_swish_offset;
  // The division by the scale becomes one multiplication per element. With threshold 6, offset 3
  // and scale 6, x = 1 gives min(6, 4) * 1 / 6, about 0.667.
  const float r = 1.f / p.hard_swish_scale;
  Map(p, [=](float x) { return (std::fmin(threshold, std::fmax(x + offset, 0.f)) * x) * r; });
}

void ReciprocalCompute::Run() {
  Map(Param(), [](float x) { return 1.f / x; });
}

void AbsCompute::Run() {
  Map(Param(), [](float x) { return std::fabs(x); });
}

void ThresholdedReluCompute::Run() {
  const float threshold = Param().thresholded_relu_threshold;
  Map(Param(), [threshold](float x) { return x > threshold ? x : 0.f; });
}

void EluCompute::Run() {
  const float alpha = Param().elu_alpha;
  // This is alpha * (exp(x) - 1) with a single rounding for the product and the subtraction; it
  // tends to -alpha for very negative x.
  Map(Param(), [alpha](float x) { return x >= 0.f ? x : std::fma(alpha, std::exp(x), -alpha); });
}

void SoftplusCompute::Run() {
  const float beta = Param().softplus_beta;
  const float threshold = Param().softplus_threshold;
  const float r = 1.f / beta;
  Map(Param(), [=](float x) {
    // The threshold is compared with beta * x, not with x. Above it the function is taken as the
    // line x, which also keeps exp from overflowing as long as the threshold is below about 88.
    const float b = x * beta;
    return b > threshold ? x : std::log(std::exp(b) + 1.f) * r;
  });
}

namespace {

// Registers K with an empty binding list, then fetches the same host float NCHW type once per
// binding, so the count passed in has to be kept by hand for each row.
template <typename K>
void Row(const char* op_type, int bindings) {
  const KernelBindingType t = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<K>(op_type, "def", {});
  for (int i = 0; i < bindings; ++i) FetchKernelBindingTypes({t});
}

}  // namespace

void RegisterHostActivations() {
  Row<ReluCompute>("relu", 2);
  Row<LeakyReluCompute>("leaky_relu", 3);
  Row<ReluClippedCompute>("relu_clipped", 3);
  Row<PReluCompute>("prelu", 4);
  Row<SigmoidCompute>("sigmoid", 2);
  Row<TanhCompute>("tanh", 2);
  Row<SwishCompute>("swish", 3);
  Row<Relu6Compute>("relu6", 2);
  Row<LogCompute>("log", 2);
  Row<ExpCompute>("exp", 2);
  Row<FloorCompute>("floor", 2);
  Row<HardSigmoidCompute>("hard_sigmoid", 2);
  Row<RsqrtCompute>("rsqrt", 2);
  Row<SquareCompute>("square", 2);
  Row<HardSwishCompute>("hard_swish", 2);
  Row<ReciprocalCompute>("reciprocal", 2);
  Row<AbsCompute>("abs", 2);
  Row<ThresholdedReluCompute>("thresholded_relu", 2);
  Row<EluCompute>("elu", 2);
  Row<SoftplusCompute>("softplus", 2);
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

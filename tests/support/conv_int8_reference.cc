/*
 * Builds the expected int8 convolution in two stages: raw integer sums from the shared loop nest,
 * then scaling, bias and activation per image. Keeping the stages apart lets one set of sums serve
 * several gains, scales and output types.
 */
#include "tests/support/conv_int8_reference.h"

#include <cmath>

#include "tests/support/int8_reference.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace test {

std::vector<int32_t> NaiveConvInt8(const ConvShape& c, const std::vector<int8_t>& in,
                                   const std::vector<int8_t>& w) {
  // Integers in double are exact far beyond these sums.
  std::vector<double> sums, mag;
  // No bias is passed, so the sums hold products only; bias enters in the output stage. The
  // magnitudes are required by the call but not used here.
  NaiveConvTerms(c, std::vector<float>(in.begin(), in.end()),
                 std::vector<float>(w.begin(), w.end()), nullptr, &sums, &mag);
  std::vector<int32_t> acc(sums.size());
  // The sum must fit int32. Products reach at most 16384 in magnitude, so 131071 terms per output
  // always fit.
  for (size_t i = 0; i < sums.size(); ++i) acc[i] = static_cast<int32_t>(std::llround(sums[i]));
  return acc;
}

template <typename T>
std::vector<T> ConvInt8Out(const ConvShape& c, const std::vector<int32_t>& acc, int gain,
                           const std::vector<float>& scale, const float* bias,
                           const FusedActivation& act) {
  const int n = c.oh() * c.ow();
  const size_t image = static_cast<size_t>(c.oc) * n;
  std::vector<T> out;
  for (int b = 0; b < c.num; ++b) {
    // Each image is cut out and handled alone, so the per-channel scale and bias start again at
    // channel 0 for every batch entry.
    std::vector<int32_t> scaled(acc.begin() + b * image, acc.begin() + (b + 1) * image);
    for (int32_t& v : scaled) v = arm_semantics::WrapMul(v, gain);
    const std::vector<T> part = RefOutInt8<T>(scaled, c.oc, n, scale.data(), bias, act);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

template std::vector<float> ConvInt8Out<float>(const ConvShape&, const std::vector<int32_t>&, int,
                                               const std::vector<float>&, const float*,
                                               const FusedActivation&);
template std::vector<int8_t> ConvInt8Out<int8_t>(const ConvShape&, const std::vector<int32_t>&,
                                                 int, const std::vector<float>&, const float*,
                                                 const FusedActivation&);

}  // namespace test
}  // namespace zent
}  // namespace morvik

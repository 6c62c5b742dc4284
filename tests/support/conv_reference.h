// A convolution written out as nested loops, the reference of every
// convolution routine and kernel test, and the parameter record those tests
// hand to the code under test.
//
//   ConvShape c{1, 3, 9, 9, 8, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1};
//   auto want = NaiveConv(c, in, weights, bias.data(), act);
//   auto rec = MakeConvRecord(c, /*with_bias=*/true, act);   // rec->param
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "core/tensor.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace test {

// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
struct ConvShape {
  int num, ic, ih, iw, oc, groups;
  int kh, kw;
  int pt, pb, pl, pr;
  int sh, sw, dh, dw;

  int oh() const { return (ih + pt + pb - (dh * (kh - 1) + 1)) / sh + 1; }
  int ow() const { return (iw + pl + pr - (dw * (kw - 1) + 1)) / sw + 1; }
  int m() const { return oc / groups; }
  int k() const { return ic / groups * kh * kw; }
  size_t in_size() const { return static_cast<size_t>(num) * ic * ih * iw; }
  size_t filter_size() const { return static_cast<size_t>(oc) * k(); }
  size_t out_size() const { return static_cast<size_t>(num) * oc * oh() * ow(); }
  std::string Name() const;
};

// weights: oc x (ic / groups) x kh x kw; bias (oc values) may be null. Each
// output is bias, then the products in input-channel, row, column order,
// then the activation (RefActivation).
std::vector<float> NaiveConv(const ConvShape& c, const std::vector<float>& in,
                             const std::vector<float>& w, const float* bias,
                             const FusedActivation& act);

// The same convolution in double and before the activation, for the
// routines whose summation order differs: out gets each output's value
// (bias, then the products in input-channel, row, column order), mag the
// sum of the magnitudes of those terms, the scale of a rounding bound.
void NaiveConvTerms(const ConvShape& c, const std::vector<float>& in, const std::vector<float>& w,
                    const float* bias, std::vector<double>* out, std::vector<double>* mag);
// RefActivation of each value rounded to float.
std::vector<float> Activated(const std::vector<double>& ref, const FusedActivation& act);

// Input, filter and bias (oc values) of a shape: small integers
// (SmallInts), or random floats (RandomFloats) without small_ints, from
// seeds seed, seed + 1 and seed + 2.
struct ConvData {
  std::vector<float> in, w, bias;
};
ConvData MakeConvData(const ConvShape& c, bool small_ints, uint32_t seed);

// A ConvParam of the shape with its filter and bias tensors (dims only) and
// the activation; bias is null without with_bias.
struct ConvRecord {
  TensorZent filter;
  TensorZent bias;
  operators::ConvParam param;
};
std::unique_ptr<ConvRecord> MakeConvRecord(const ConvShape& c, bool with_bias,
                                           const FusedActivation& act);
// The fields of `act` in an operator's activation record.
operators::ActivationParam ToActivationParam(const FusedActivation& act);

}  // namespace test
}  // namespace zent
}  // namespace morvik

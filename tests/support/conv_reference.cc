/*
 * One loop nest computes every convolution here, with the accumulator type and the use of each
 * result left to the caller. The float form activates each sum at once; the double form hands back
 * raw sums with their magnitudes, to be activated later. The remaining functions turn the same
 * shape into matching operands and into a parameter record for the code under test.
 */
#include "tests/support/conv_reference.h"

#include <cmath>

#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace test {

// Lists the fields in the order of the struct's initializer, so a printed shape can be typed back
// as a test case.
std::string ConvShape::Name() const {
  auto s = [](int v) { return std::to_string(v); };
  return "num " + s(num) + " ic " + s(ic) + " " + s(ih) + "x" + s(iw) + " oc " + s(oc) +
         " groups " + s(groups) + " k " + s(kh) + "x" + s(kw) + " pad " + s(pt) + "," + s(pb) +
         "," + s(pl) + "," + s(pr) + " stride " + s(sh) + "," + s(sw) + " dil " + s(dh) + "," +
         s(dw);
}

namespace {

// Every output in order: in Acc, s = bias, then s += w * x for every term in
// input-channel, row, column order, and m = the sum of |bias| and |w * x|;
// emit(index, s, m).
template <typename Acc, typename Emit>
void ForEachOutput(const ConvShape& c, const std::vector<float>& in, const std::vector<float>& w,
                   const float* bias, Emit emit) {
  const int oh = c.oh(), ow = c.ow(), chin = c.ic / c.groups;
  size_t idx = 0;
  for (int b = 0; b < c.num; ++b)
    for (int o = 0; o < c.oc; ++o)
      for (int oy = 0; oy < oh; ++oy)
        for (int ox = 0; ox < ow; ++ox) {
          // Outputs are split evenly over the groups. With ic 4, oc 6 and groups 2, output 4 falls
          // in group 1 and reads input channels 2 and 3.
          const int g = o / c.m();
          Acc s = bias ? bias[o] : Acc(0);
          Acc m = std::fabs(s);
          for (int ci = 0; ci < chin; ++ci)
            for (int y = 0; y < c.kh; ++y)
              for (int x = 0; x < c.kw; ++x) {
                // The input row under filter row y, possibly in the padding: with pt 1 and dh 2,
                // output row 0 reads rows -1, 1, 3.
                const int iy = oy * c.sh - c.pt + y * c.dh;
                const int ix = ox * c.sw - c.pl + x * c.dw;
                // Padding counts as zero, so its terms are left out; this also keeps the input
                // index in range.
                if (iy < 0 || iy >= c.ih || ix < 0 || ix >= c.iw) continue;
                const int ch = g * chin + ci;
                // The weight is widened before multiplying, so in double the product of two floats
                // is exact. The filter index uses the absolute output channel but the channel
                // number within the group.
                const Acc t = static_cast<Acc>(
                                  w[((static_cast<size_t>(o) * chin + ci) * c.kh + y) * c.kw + x]) *
                              in[((static_cast<size_t>(b) * c.ic + ch) * c.ih + iy) * c.iw + ix];
                s += t;
                m += std::fabs(t);
              }
          // The nesting order makes the running index the NCHW position.
          emit(idx++, s, m);
        }
}

}  // namespace

std::vector<float> NaiveConv(const ConvShape& c, const std::vector<float>& in,
                             const std::vector<float>& w, const float* bias,
                             const FusedActivation& act) {
  std::vector<float> out(c.out_size());
  ForEachOutput<float>(c, in, w, bias,
                       [&](size_t i, float s, float) { out[i] = RefActivation(s, act); });
  return out;
}

void NaiveConvTerms(const ConvShape& c, const std::vector<float>& in, const std::vector<float>& w,
                    const float* bias, std::vector<double>* out, std::vector<double>* mag) {
  // Earlier contents are discarded. The two vectors must be distinct, as both are written at the
  // same index.
  out->assign(c.out_size(), 0.0);
  mag->assign(c.out_size(), 0.0);
  ForEachOutput<double>(c, in, w, bias, [&](size_t i, double s, double m) {
    (*out)[i] = s;
    (*mag)[i] = m;
  });
}

std::vector<float> Activated(const std::vector<double>& ref, const FusedActivation& act) {
  std::vector<float> want(ref.size());
  // Rounding to float comes first, so the activation is evaluated in float, as in the direct float
  // reference.
  for (size_t i = 0; i < ref.size(); ++i) want[i] = RefActivation(static_cast<float>(ref[i]), act);
  return want;
}

// Separate seeds keep the three operands from repeating one random sequence.
ConvData MakeConvData(const ConvShape& c, bool small_ints, uint32_t seed) {
  auto gen = [&](size_t n, uint32_t s) { return SmallIntsOrRandom(n, s, !small_ints); };
  ConvData d;
  d.in = gen(c.in_size(), seed);
  d.w = gen(c.filter_size(), seed + 1);
  d.bias = gen(c.oc, seed + 2);
  return d;
}

operators::ActivationParam ToActivationParam(const FusedActivation& act) {
  operators::ActivationParam a;
  a.has_active = act.has_active;
  a.active_type = act.active_type;
  a.relu_clipped_coef = act.relu_clipped_coef;
  a.leaky_relu_alpha = act.leaky_relu_alpha;
  a.hard_swish_threshold = act.hard_swish_threshold;
  a.hard_swish_scale = act.hard_swish_scale;
  a.hard_swish_offset = act.hard_swish_offset;
  return a;
}

// The parameters point at tensors inside the same record, hence the heap allocation: returning the
// pointer leaves their addresses unchanged. The record must outlive every use of param, and a
// copy's param would still point into the original.
std::unique_ptr<ConvRecord> MakeConvRecord(const ConvShape& c, bool with_bias,
                                           const FusedActivation& act) {
  auto r = std::make_unique<ConvRecord>();
  r->filter.Resize({c.oc, c.ic / c.groups, c.kh, c.kw});
  r->bias.Resize({c.oc});
  operators::ConvParam& p = r->param;
  p.filter = &r->filter;
  // The bias tensor gets its dims either way; only this pointer tells whether a bias is present.
  p.bias = with_bias ? &r->bias : nullptr;
  p.strides = {c.sh, c.sw};
  p.paddings = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{c.pt, c.pb, c.pl, c.pr});
  p.dilations = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{c.dh, c.dw});
  p.groups = c.groups;
  p.activation_param = ToActivationParam(act);
  return r;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik

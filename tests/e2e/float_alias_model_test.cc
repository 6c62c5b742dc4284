// One-operator models on the float kernels no other model names: sigmoid
// and pad2d on ARM, hard_swish and softplus on the host, run through the
// predictor and checked against plain formulas:
//  - the activations on random data around their bends, within a relative
//    tolerance (softplus past its threshold returns x itself);
//  - pad2d in NCHW and NHWC with constant, reflected and repeated edges,
//    exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/arm_math_harness.h"
#include "tests/support/kernel_case.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::KernelCase;

constexpr int32_t kF32 = mw::var_type::kFP32;

TEST(FloatAliasModel, ActivationsByTarget) {
  struct Row {
    const char* op;
    TargetType target;
    std::function<double(double)> ref;
    std::function<void(mw::OpDef&)> attrs;
    float lo;  // of the data, which end at 6
  };
  const std::vector<Row> rows = {
      {"sigmoid", TargetType::kARM, [](double x) { return 1 / (1 + std::exp(-x)); }, nullptr, -6.f},
      // x * min(max(x + offset, 0), threshold) / scale
      {"hard_swish", TargetType::kHost,
       [](double x) { return x * std::min(std::max(x + 2.5, 0.0), 5.0) / 4.0; },
       [](mw::OpDef& op) {
         op.SetFloat("threshold", 5.f).SetFloat("scale", 4.f).SetFloat("offset", 2.5f);
       },
       -6.f},
      // log(1 + exp(beta x)) / beta, and x itself once beta x passes 3;
      // computed as log(exp(b) + 1) in floats it keeps no relative
      // precision far below 0, so the data start at -1
      {"softplus", TargetType::kHost,
       [](double x) { return 2 * x > 3 ? x : std::log1p(std::exp(2 * x)) / 2; },
       [](mw::OpDef& op) { op.SetFloat("beta", 2.f).SetFloat("threshold", 3.f); }, -1.f},
  };
  for (const Row& row : rows) {
    // 37 values: not a multiple of a vector, both signs, past every bend.
    const std::vector<float> x = test::RandomFloats(37, 61, row.lo, 6.f);
    const std::vector<double> xd(x.begin(), x.end());
    std::vector<double> want;
    for (double v : xd) want.push_back(static_cast<float>(row.ref(v)));
    KernelCase c(row.op, "def", Place(row.target, PrecisionType::kFloat, DataLayoutType::kNCHW));
    c.In("X", kF32, {37}, xd).Out("Out", kF32, {37}, want);
    c.attrs = row.attrs;
    c.tol = 1e-5;
    test::ExpectKernelCase(c);
  }
}

// The source position of output position o along an axis of extent n padded
// by `before`, or -1 for the constant.
int64_t Source(int64_t o, int64_t before, int64_t n, const std::string& mode) {
  int64_t i = o - before;
  if (i >= 0 && i < n) return i;
  if (mode == "constant") return -1;
  if (mode == "edge") return std::min(std::max<int64_t>(i, 0), n - 1);
  return i < 0 ? -i : 2 * (n - 1) - i;  // reflect
}

TEST(FloatAliasModel, Pad2dOnArmByModeAndFormat) {
  const int64_t n = 2, c = 3, h = 3, w = 4;
  const int top = 2, bottom = 1, left = 1, right = 3;
  const int64_t oh = h + top + bottom, ow = w + left + right;
  const std::vector<float> xf =
      test::RandomFloats(static_cast<size_t>(n * c * h * w), 62, -9.f, 9.f);
  const std::vector<double> x(xf.begin(), xf.end());
  for (const char* format : {"NCHW", "NHWC"}) {
    const bool nhwc = std::string(format) == "NHWC";
    const auto at = [&](int64_t in, int64_t ic, int64_t ih, int64_t iw, int64_t hh, int64_t ww) {
      return nhwc ? ((in * hh + ih) * ww + iw) * c + ic : ((in * c + ic) * hh + ih) * ww + iw;
    };
    for (const char* mode : {"constant", "reflect", "edge"}) {
      std::vector<double> want(static_cast<size_t>(n * c * oh * ow));
      for (int64_t in = 0; in < n; ++in) {
        for (int64_t ic = 0; ic < c; ++ic) {
          for (int64_t y = 0; y < oh; ++y) {
            for (int64_t z = 0; z < ow; ++z) {
              const int64_t sy = Source(y, top, h, mode), sz = Source(z, left, w, mode);
              want[static_cast<size_t>(at(in, ic, y, z, oh, ow))] =
                  sy < 0 || sz < 0 ? 0.5 : x[static_cast<size_t>(at(in, ic, sy, sz, h, w))];
            }
          }
        }
      }
      KernelCase k("pad2d", "def",
                   Place(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW));
      k.In("X", kF32, nhwc ? std::vector<int64_t>{n, h, w, c} : std::vector<int64_t>{n, c, h, w}, x)
          .Out("Out", kF32,
               nhwc ? std::vector<int64_t>{n, oh, ow, c} : std::vector<int64_t>{n, c, oh, ow},
               want);
      k.attrs = [=](mw::OpDef& op) {
        op.SetString("mode", mode).SetFloat("pad_value", 0.5f);
        op.SetInts("paddings", {top, bottom, left, right}).SetString("data_format", format);
      };
      test::ExpectKernelCase(k);
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

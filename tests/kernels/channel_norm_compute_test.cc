// The instance_norm and group_norm kernels against two-pass references in
// double over a table of shapes (ranks 2 to 5), with and without Scale and
// Bias, the fused activations of instance_norm, and groups of 1, a proper
// divisor and all channels; bitwise equal at 1, 3 and 4 threads; group_norm
// with one channel per group against instance_norm; the refusals of sizes
// that do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "operators/params/norm.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::GroupNormParam;
using operators::InstanceNormParam;

// X dims for a spatial size, the rank varying with it.
std::vector<int64_t> DimsFor(int64_t n, int64_t c, int64_t hw) {
  // The spatial dims must multiply to hw (3 x 5 = 15, 2 x 2 x 4 = 16), because the reference walks
  // X as flat planes of hw values. Sizes without a case of their own, such as 3 and 17, give rank
  // 3.
  switch (hw) {
    case 1:
      return {n, c};
    case 15:
      return {n, c, 3, 5};
    case 16:
      return {n, c, 2, 2, 4};
    case 100:
      return {n, c, 10, 10};
    default:
      return {n, c, hw};
  }
}

// y follows the storage order of X; mean and var have one entry per group, batch by batch. var is
// the plain variance, without epsilon.
struct Reference {
  std::vector<double> y, mean, var;
};

// Groups of gc channels: mean and variance in two passes, then the
// normalisation and the activation.
Reference TwoPass(const std::vector<float>& x, int64_t n, int64_t c, int64_t hw, int64_t groups,
                  const std::vector<float>* scale, const std::vector<float>* bias, float eps,
                  const std::string& act, float alpha) {
  Reference r{std::vector<double>(x.size()), {}, {}};
  // groups must divide c, or the trailing channels would be left out. With c = 6, groups = 3 and
  // hw = 3, gc is 2 and a group spans 6 consecutive values.
  const int64_t gc = c / groups, size = gc * hw;
  for (int64_t g = 0; g < n * groups; ++g) {
    const float* v = x.data() + g * size;
    double mean = 0, var = 0;
    for (int64_t i = 0; i < size; ++i) mean += v[i];
    mean /= size;
    // Summing squared deviations cannot go below zero, unlike the one-pass form that subtracts the
    // squared mean from a sum of squares.
    for (int64_t i = 0; i < size; ++i) var += (v[i] - mean) * (v[i] - mean);
    var /= size;
    r.mean.push_back(mean);
    r.var.push_back(var);
    for (int64_t i = 0; i < size; ++i) {
      // Scale and Bias are indexed by channel within a batch, so the batch part of g is dropped
      // first. With 3 groups of 2 channels and hw = 3, g = 4 is group 1 of the second batch; its
      // value i = 4 lies in channel 1 * 2 + 4 / 3 = 3.
      const int64_t ch = (g % groups) * gc + i / hw;
      double y = (v[i] - mean) / std::sqrt(var + eps);
      if (scale) y *= (*scale)[ch];
      if (bias) y += (*bias)[ch];
      // The activation comes after Scale and Bias. alpha means the upper limit for relu6 and the
      // negative slope for leaky_relu; an empty name leaves y as it is.
      if (act == "relu") y = std::max(y, 0.0);
      if (act == "relu6") y = std::min(std::max(y, 0.0), double(alpha));
      if (act == "leaky_relu" && y < 0) y *= alpha;
      r.y[g * size + i] = y;
    }
  }
  return r;
}

// Owns the operands and results of one kernel run, with the input values kept beside them for the
// reference. Bind hands out pointers to the members, so the object must stay in place and outlive
// each kernel launched on that param.
struct NormTensors {
  // `stats` is the number of means and of variances: n * c for instance_norm, n * groups for
  // group_norm. Data depends on the seed and dims alone, so two objects built alike hold the same
  // X, Scale and Bias.
  NormTensors(const std::vector<int64_t>& dims, int64_t stats, bool affine, uint32_t seed) {
    int64_t total = 1;
    for (int64_t d : dims) total *= d;
    xv = test::RandomFloats(total, seed, -2.f, 3.f);
    sv = test::RandomFloats(dims[1], seed + 1, 0.5f, 2.f);
    bv = test::RandomFloats(dims[1], seed + 2, -1.f, 1.f);
    test::SetTensor(&x, dims, xv);
    test::SetTensor(&scale, {dims[1]}, sv);
    test::SetTensor(&bias, {dims[1]}, bv);
    test::PrepareOutput(&y, dims);
    test::PrepareOutput(&mean, {stats});
    test::PrepareOutput(&var, {stats});
    use_affine = affine;
  }
  template <typename P>
  void Bind(P* p) {
    p->x = &x;
    p->out = &y;
    // A null pointer is how Scale and Bias are left out; the tensors themselves are filled in both
    // cases.
    p->scale = use_affine ? &scale : nullptr;
    p->bias = use_affine ? &bias : nullptr;
    p->saved_mean = &mean;
    p->saved_variance = &var;
  }
  // Copies Y, mean and variance into one list, so that a comparison between thread counts covers
  // the statistics as well as Y.
  std::vector<float> Outputs() const {
    std::vector<float> all = test::Values<float>(y);
    for (const TensorZent* t : {&mean, &var}) {
      const std::vector<float> v = test::Values<float>(*t);
      all.insert(all.end(), v.begin(), v.end());
    }
    return all;
  }
  std::vector<float> xv, sv, bv;
  TensorZent x, scale, bias, y, mean, var;
  bool use_affine;
};

const std::vector<int64_t>& Spatials() {
  // 15, 16 and 17 lie around the 16 values that four vectors of four floats hold; 1 and 3 are less
  // than one vector. The list is static, so the returned reference stays valid.
  static const std::vector<int64_t> s = {1, 3, 15, 16, 17, 100};
  return s;
}

TEST(InstanceNormCompute, AgainstTwoPassReference) {
  test::ScopedDevice dev;
  const std::vector<std::pair<std::string, float>> acts = {
      {"", 0.f}, {"relu", 0.f}, {"relu6", 0.8f}, {"leaky_relu", 0.1f}};
  int k = 0;
  for (int64_t n : {1, 2}) {
    for (int64_t c : {1, 6, 8}) {
      for (int64_t hw : Spatials()) {
        for (bool affine : {false, true}) {
          // The activations rotate instead of multiplying the table. As k advances once per affine
          // value, its parity follows affine: the plain and relu6 forms run without Scale and
          // Bias, relu and leaky_relu with them.
          const auto& act = acts[k++ % acts.size()];
          SCOPED_TRACE(DDim(DimsFor(n, c, hw)).ToString() + (affine ? " affine " : " ") +
                       act.first);
          NormTensors t(DimsFor(n, c, hw), n * c, affine, 40 + k);
          InstanceNormParam p;
          t.Bind(&p);
          p.epsilon = 1e-5f;
          p.activation_type = act.first;
          p.fuse_relu = act.first == "relu";
          p.alpha = act.second;
          auto kernel = test::ArmKernel("instance_norm", PrecisionType::kFloat, p);
          // The same kernel and tensors serve all the runs, so the lambda returns a copy of the
          // results. Afterwards t still holds the last run, which is what gets checked against the
          // reference.
          test::RunAtThreadCounts<float>(dev, [&] {
            kernel->Launch();
            return t.Outputs();
          });
          // Passing c as the group count makes each group a single channel, which turns the shared
          // reference into instance normalisation.
          const Reference r = TwoPass(t.xv, n, c, hw, c, affine ? &t.sv : nullptr,
                                      affine ? &t.bv : nullptr, p.epsilon, act.first, act.second);
          EXPECT_TRUE(test::ExpectNear(r.y, test::Values<float>(t.y), 2e-4, 2e-4));
          EXPECT_TRUE(test::ExpectNear(r.mean, test::Values<float>(t.mean), 1e-5, 1e-5));
          std::vector<double> inv_std;
          // instance_norm saves 1 / sqrt(variance + epsilon) in SavedVariance, so the reference
          // variance is converted first. With hw = 1 the variance is 0 and the value is about
          // 316.2.
          for (double v : r.var) inv_std.push_back(1.0 / std::sqrt(v + p.epsilon));
          EXPECT_TRUE(test::ExpectNear(inv_std, test::Values<float>(t.var), 2e-4, 2e-4));
        }
      }
    }
  }
}

TEST(GroupNormCompute, AgainstTwoPassReferenceAndInstanceNorm) {
  test::ScopedDevice dev;
  int k = 0;
  for (int64_t n : {1, 2}) {
    for (int64_t c : {1, 6, 8}) {
      for (int64_t hw : Spatials()) {
        // Gives 1, 3, 6 for c = 6 and 1, 4, 8 for c = 8. For c = 1 the three entries are all 1 and
        // differ only in their data.
        for (int64_t groups : {int64_t{1}, c > 1 ? c / 2 : 1, c}) {
          for (bool affine : {false, true}) {
            SCOPED_TRACE(DDim(DimsFor(n, c, hw)).ToString() + " groups " + std::to_string(groups) +
                         (affine ? " affine" : ""));
            // k is advanced here, and the instance_norm comparison below takes 70 + k - 1 to get
            // this same seed. Moving the increment would make the bitwise checks compare results
            // of different inputs.
            NormTensors t(DimsFor(n, c, hw), n * groups, affine, 70 + k++);
            GroupNormParam p;
            t.Bind(&p);
            p.epsilon = 1e-5f;
            p.groups = static_cast<int32_t>(groups);
            // Alternates between -1 and the real channel count; both have to match the same
            // reference.
            p.channels = k % 2 == 0 ? -1 : static_cast<int32_t>(c);
            auto kernel = test::ArmKernel("group_norm", PrecisionType::kFloat, p);
            test::RunAtThreadCounts<float>(dev, [&] {
              kernel->Launch();
              return t.Outputs();
            });
            const Reference r = TwoPass(t.xv, n, c, hw, groups, affine ? &t.sv : nullptr,
                                        affine ? &t.bv : nullptr, p.epsilon, "", 0.f);
            EXPECT_TRUE(test::ExpectNear(r.y, test::Values<float>(t.y), 2e-4, 2e-4));
            EXPECT_TRUE(test::ExpectNear(r.mean, test::Values<float>(t.mean), 1e-5, 1e-5));
            // group_norm saves the plain variance, so it is compared directly. For the same reason
            // the instance_norm comparison below leaves the variances out: the two kernels store
            // different quantities.
            EXPECT_TRUE(test::ExpectNear(r.var, test::Values<float>(t.var), 2e-4, 2e-4));
            if (groups != c) continue;
            // One channel per group: instance_norm's Y and SavedMean.
            NormTensors u(DimsFor(n, c, hw), n * c, affine, 70 + k - 1);
            InstanceNormParam q;
            u.Bind(&q);
            q.epsilon = p.epsilon;
            test::ArmKernel("instance_norm", PrecisionType::kFloat, q)->Launch();
            // Bitwise, not within a tolerance: with one channel per group the two kernels must
            // round alike.
            EXPECT_TRUE(test::BitEqual(test::Values<float>(u.y), test::Values<float>(t.y)));
            EXPECT_TRUE(test::BitEqual(test::Values<float>(u.mean), test::Values<float>(t.mean)));
          }
        }
      }
    }
  }
}

TEST(ChannelNormCompute, ConstantPlanesGiveTheBias) {
  // Constant planes of small integers over 16 positions: mean exact,
  // variance 0, Y is the bias and SavedVariance 1 / sqrt(epsilon).
  const std::vector<int64_t> dims = {2, 3, 4, 4};
  // 2 x 3 = 6 planes, hence six statistics; Scale and Bias are on.
  NormTensors t(dims, 6, true, 5);
  const std::vector<float> levels = test::SmallInts(6, 9);
  std::vector<float> xv;
  for (float v : levels) xv.insert(xv.end(), 16, v);
  // Replaces the random X of the constructor. t.xv keeps the old values, so it must not be used as
  // the input from here on.
  test::SetTensor(&t.x, dims, xv);
  InstanceNormParam p;
  t.Bind(&p);
  p.epsilon = 1e-5f;
  test::ArmKernel("instance_norm", PrecisionType::kFloat, p)->Launch();
  std::vector<float> want;
  // Planes run batch by batch, so plane 4 is channel 1 of the second batch and expects t.bv[1].
  // Scale drops out because it multiplies x - mean = 0.
  for (int plane = 0; plane < 6; ++plane) want.insert(want.end(), 16, t.bv[plane % 3]);
  EXPECT_TRUE(test::BitEqual(want, test::Values<float>(t.y)));
  EXPECT_TRUE(
      test::BitEqual(std::vector<float>(6, 1.f / std::sqrt(1e-5f)), test::Values<float>(t.var)));
}

TEST(ChannelNormCompute, NoNegativeVarianceByCancellation) {
  // Constant planes of 20 values: the one-pass variance of some of them
  // falls below 0 by rounding (the sums below follow the lanes: 16 values
  // into four vectors, 4 more into the first), which with epsilon 1e-12
  // would make the plane NaN.
  const std::vector<float> levels = test::RandomFloats(64, 9, 0.f, 1000.f);
  bool some_negative = false;
  for (float v : levels) {
    // One lane's total of five values: the first vector has taken two, the other three one apiece.
    // The next line adds the four lanes, giving 20 v. The order of additions is kept because it
    // decides the rounding.
    const float lane = (v + v + v) + (v + v);
    const float sum = (lane + lane) + (lane + lane);
    // The same five-value lane for the squares. The first vector's second square goes in by fused
    // multiply-add, which rounds once where a separate product and sum would round twice.
    const float q = (std::fma(v, v, v * v) + v * v) + (v * v + v * v);
    const float sq = (q + q) + (q + q);
    const float mean = sum * (1.f / 20.f);
    some_negative |= (sq - 20.f * mean * mean) * (1.f / 20.f) < 0.f;
  }
  // Guards the test itself: if no level gave a negative one-pass variance, the checks below would
  // pass without having exercised the case.
  ASSERT_TRUE(some_negative) << "no plane of the table shows the cancellation";
  const std::vector<int64_t> dims = {1, 64, 4, 5};
  std::vector<float> xv;
  for (float v : levels) xv.insert(xv.end(), 20, v);
  // 0 is a marker for instance_norm; 64 runs group_norm with one channel per group. Both then
  // produce 64 statistics.
  for (int groups : {0, 64}) {
    NormTensors t(dims, 64, false, 5);
    test::SetTensor(&t.x, dims, xv);
    if (groups == 0) {
      InstanceNormParam p;
      t.Bind(&p);
      p.epsilon = 1e-12f;
      test::ArmKernel("instance_norm", PrecisionType::kFloat, p)->Launch();
    } else {
      GroupNormParam p;
      t.Bind(&p);
      p.epsilon = 1e-12f;
      p.groups = groups;
      test::ArmKernel("group_norm", PrecisionType::kFloat, p)->Launch();
      // The sign is checked only for group_norm, which saves the variance itself. instance_norm
      // saves an inverse square root, where a negative variance would appear as NaN and is caught
      // by the next check.
      for (float v : test::Values<float>(t.var)) EXPECT_GE(v, 0.f);
    }
    for (float v : test::Values<float>(t.var)) ASSERT_FALSE(std::isnan(v));
    for (float v : test::Values<float>(t.y)) ASSERT_FALSE(std::isnan(v));
  }
}

TEST(ChannelNormComputeDeathTest, SizesThatDoNotFit) {
  const std::vector<int64_t> dims = {2, 6, 3, 3};
  struct Case {
    std::string label;
    int32_t channels;
    int64_t stats;
    std::string layout;
    std::string fatal;
  };
  // With 2 batches and 3 groups the right number of statistics is 6, and dim 1 of X is 6. Each row
  // departs from that in one respect; the layout row passes channels as -1 so that the channel
  // check does not fire.
  const std::vector<Case> cases = {
      {"channels above dim 1", 8, 6, "NCHW", "group_norm: channels must equal dim 1 of X"},
      {"channels below dim 1", 3, 6, "NCHW", "group_norm: channels must equal dim 1 of X"},
      {"statistics of another count", 6, 4, "NCHW",
       "group_norm: the mean must hold N x groups values"},
      {"layout without channels", -1, 6, "NHWC",
       "Check failed: (param.data_layout_str == \"NCHW\"): NHWC!==NCHW it only support NCHW "
       "layout!, but recived layout is NHWC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NormTensors t(dims, c.stats, true, 1);
    GroupNormParam p;
    t.Bind(&p);
    p.epsilon = 1e-5f;
    p.groups = 3;
    p.channels = c.channels;
    p.data_layout_str = c.layout;
    EXPECT_DEATH(test::ArmKernel("group_norm", PrecisionType::kFloat, p)->Launch(),
                 test::LiteralPattern(c.fatal));
  }
  // Six statistics suit the group_norm cases above, but instance_norm needs 2 x 6 = 12. The mean
  // is then set to 4 values, so its size check is the one expected to stop the kernel.
  NormTensors t(dims, 6, true, 1);
  InstanceNormParam q;
  t.Bind(&q);
  test::PrepareOutput(&t.mean, {4});
  EXPECT_DEATH(test::ArmKernel("instance_norm", PrecisionType::kFloat, q)->Launch(),
               test::LiteralPattern("instance_norm: SavedMean must hold N x C values"));
  // The mean now has its 12 values, which lets the kernel get past that check and reach the Scale
  // of 5 values for 6 channels. q points at t.mean, so it sees the new size without another Bind.
  test::PrepareOutput(&t.mean, {12});
  TensorZent short_scale;
  test::SetTensor(&short_scale, {5}, std::vector<float>(5, 1.f));
  q.scale = &short_scale;
  EXPECT_DEATH(test::ArmKernel("instance_norm", PrecisionType::kFloat, q)->Launch(),
               test::LiteralPattern("instance_norm Scale must hold one value per channel"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

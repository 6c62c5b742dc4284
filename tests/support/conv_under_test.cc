/*
 * Runs one convolution kernel from the registry on small-integer data and compares its output with
 * a naive convolution. The constructor fills the filter and bias once, points the parameters at
 * the member tensors and calls Set, which can be called again with another shape. Bind comes
 * before the first Launch, and ExpectResult judges against the expected values of the latest Set.
 */
#include "tests/support/conv_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/context.h"
#include "core/kernel_registry.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace test {

ConvUnderTest::ConvUnderTest(const std::string& op_type, const ConvShape& c, bool with_bias,
                             const FusedActivation& act, uint32_t seed)
    : rec_(MakeConvRecord(c, with_bias, act)), act_(act), with_bias_(with_bias) {
  auto kernels = KernelCreatorRegistry::Global().Create(op_type, TargetType::kARM,
                                                        PrecisionType::kFloat,
                                                        DataLayoutType::kNCHW);
  EXPECT_EQ(kernels.size(), 1u);
  kernel_ = std::move(kernels.front());
  filter_ = SmallInts(c.filter_size(), seed + 1);
  bias_ = SmallInts(c.oc, seed + 2);
  std::copy(filter_.begin(), filter_.end(), rec_->filter.mutable_data<float>());
  std::copy(bias_.begin(), bias_.end(), rec_->bias.mutable_data<float>());
  rec_->param.x = &x_;
  rec_->param.output = &out_;
  // Last, because Set computes the expected output from filter_ and bias_.
  Set(c, seed);
}

// The filter isn't resized, so `c` must keep the filter size given to the constructor.
void ConvUnderTest::Set(const ConvShape& c, uint32_t seed) {
  *rec_->param.paddings = {c.pt, c.pb, c.pl, c.pr};
  x_.Resize({c.num, c.ic, c.ih, c.iw});
  const auto in = SmallInts(c.in_size(), seed);
  std::copy(in.begin(), in.end(), x_.mutable_data<float>());
  out_.Resize({c.num, c.oc, c.oh(), c.ow()});
  want_ = NaiveConv(c, in, filter_, with_bias_ ? bias_.data() : nullptr, act_);
}

void ConvUnderTest::Bind() {
  kernel_->SetParam(rec_->param);
  kernel_->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
}

std::vector<float> ConvUnderTest::Launch() {
  // Values left by an earlier launch can't pass as fresh output.
  FillCanary(out_.mutable_data<float>(), static_cast<size_t>(out_.numel()));
  kernel_->Launch();
  return std::vector<float>(out_.data<float>(), out_.data<float>() + out_.numel());
}

void ConvUnderTest::ExpectResult(const std::vector<float>& got) const {
  // Sums of small integers are exact in float in whatever order they are added, so the bits must
  // match; hard_swish also multiplies by a scale, which may round differently.
  if (act_.has_active && act_.active_type == ActivationType::kHardSwish) {
    EXPECT_TRUE(ExpectNear(want_, got, 1e-6f));
  } else {
    EXPECT_TRUE(BitEqual(want_, got));
  }
}

}  // namespace test
}  // namespace zent
}  // namespace morvik

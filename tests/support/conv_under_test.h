// One float convolution kernel as the registry hands it out, with its
// tensors: small-integer filter and bias, the input of a shape, and the
// naive convolution it must reproduce.
//
//   test::ConvUnderTest k("conv2d", shape, /*with_bias=*/true, act, seed);
//   k.Bind();
//   k.ExpectResult(k.Launch());
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "core/tensor.h"
#include "kernels/arm/conv/conv_depthwise.h"
#include "kernels/arm/conv/conv_direct.h"
#include "kernels/arm/conv/conv_gemmlike.h"
#include "kernels/arm/conv/conv_winograd.h"
#include "kernels/arm/conv_compute.h"
#include "tests/support/conv_reference.h"

namespace morvik {
namespace zent {
namespace test {

// The filter and bias keep their values; Set() gives the input the dims and
// data of a shape (and the shared paddings new values), as shape inference
// would.
class ConvUnderTest {
 public:
  using FloatConv = kernels::arm::ConvCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
  using GemmLike = kernels::arm::GemmLikeConv<PrecisionType::kFloat, PrecisionType::kFloat>;
  using Direct = kernels::arm::DirectConv<PrecisionType::kFloat, PrecisionType::kFloat>;
  using Depthwise = kernels::arm::DepthwiseConv<PrecisionType::kFloat, PrecisionType::kFloat>;
  using Winograd = kernels::arm::WinogradConv<PrecisionType::kFloat, PrecisionType::kFloat>;

  ConvUnderTest(const std::string& op_type, const ConvShape& c, bool with_bias,
                const FusedActivation& act, uint32_t seed);

  // Input dims and data, paddings and output dims of `c`; the naive result.
  void Set(const ConvShape& c, uint32_t seed);
  // Binds the parameters and a context, as the runtime does once.
  void Bind();
  // Runs once on a canary-filled output and returns it.
  std::vector<float> Launch();
  // The result matches the naive convolution (hard_swish within 1e-6).
  void ExpectResult(const std::vector<float>& got) const;

  FloatConv* compute() const { return dynamic_cast<FloatConv*>(kernel_.get()); }
  GemmLike* gemm() const { return dynamic_cast<GemmLike*>(compute()->impl()); }
  Direct* direct() const { return dynamic_cast<Direct*>(compute()->impl()); }
  Depthwise* depthwise() const { return dynamic_cast<Depthwise*>(compute()->impl()); }
  Winograd* winograd() const { return dynamic_cast<Winograd*>(compute()->impl()); }
  operators::ConvParam& param() { return rec_->param; }
  KernelBase* kernel() const { return kernel_.get(); }
  const std::vector<float>& filter() const { return filter_; }
  const std::vector<float>& want() const { return want_; }

 private:
  std::unique_ptr<ConvRecord> rec_;
  FusedActivation act_;
  bool with_bias_;
  std::unique_ptr<KernelBase> kernel_;
  std::vector<float> filter_, bias_, want_;
  TensorZent x_, out_;
};

}  // namespace test
}  // namespace zent
}  // namespace morvik

// "fake_quantize_moving_average_abs_max": a node of quantisation-aware
// training. No kernel computes it here; the operator only carries it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/quantize.h"

namespace morvik {
namespace zent {
namespace operators {

class FakeQuantizeMovingAvgMaxAbsOpZent : public OpWithParam<FakeQuantizeMovingAvgMaxAbsParam> {
 public:
  explicit FakeQuantizeMovingAvgMaxAbsOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override { return true; }
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "fake_quantize_moving_avg_max_abs"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

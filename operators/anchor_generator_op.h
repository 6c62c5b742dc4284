// "anchor_generator": a grid of anchor boxes over a feature map, one set per
// cell, with a variances tensor of the same shape.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace operators {

class AnchorGeneratorOpZent : public OpWithParam<AnchorGeneratorParam> {
 public:
  explicit AnchorGeneratorOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "anchor_generator"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "multiclass_nms", "multiclass_nms2", "multiclass_nms3": per-image, per-class
// non-maximum suppression. The number of kept boxes depends on the data, so
// the kernel sizes the outputs; the operator infers no shapes.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class MulticlassNmsOpZent : public OpWithParam<MulticlassNmsParam> {
 public:
  explicit MulticlassNmsOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "multiclass_nms"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "retinanet_detection_output": the detections of a multi-level anchor
// head, decoded, suppressed per class and cut per image.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace operators {

class RetinanetDetectionOutputOpZent : public OpWithParam<RetinanetDetectionOutputParam> {
 public:
  explicit RetinanetDetectionOutputOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "retinanet_detection_output"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

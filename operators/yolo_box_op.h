// "yolo_box": sizes the boxes and class scores decoded from one YOLO head.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class YoloBoxOp : public OpWithParam<YoloBoxParam> {
 public:
  explicit YoloBoxOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "yolobox"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

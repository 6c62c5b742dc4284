// "yolo_box": sizes the boxes and class scores decoded from one YOLO head.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class YoloBoxOp : public OpZent {
 public:
  explicit YoloBoxOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "yolobox"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  YoloBoxParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

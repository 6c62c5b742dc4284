// calib_inplace: a calibration whose output is its input tensor. No kernel
// serves it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/quantize.h"

namespace morvik {
namespace zent {
namespace operators {

class CalibInplaceOpZent : public OpWithParam<CalibInplaceParam> {
 public:
  explicit CalibInplaceOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override { return true; }
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "calibInplace"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool AttachImpl(const OpDescAPI& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

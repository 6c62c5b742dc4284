// expand: tiles a tensor, multiplying each extent by a repeat count from
// "ExpandTimes", the "expand_times_tensor" list or the attribute.
#pragma once

#include <string>
#include <vector>

#include "core/op_zent.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class ExpandOpZent : public OpZent {
 public:
  explicit ExpandOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "expand"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const ExpandParam& param() const { return param_; }

 private:
  // The repeat counts in force.
  std::vector<int> ExpandTimes() const;

  ExpandParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "unfold": sliding blocks of a 4-D image into columns.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/unfold.h"

namespace morvik {
namespace zent {
namespace operators {

class UnfoldOpZent : public OpWithParam<UnfoldParam> {
 public:
  explicit UnfoldOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "Unfold"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// expand: tiles a tensor, multiplying each extent by a repeat count from
// "ExpandTimes", the "expand_times_tensor" list or the attribute.
#pragma once

#include <string>
#include <vector>

#include "operators/op_with_param.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class ExpandOpZent : public OpWithParam<ExpandParam> {
 public:
  explicit ExpandOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "expand"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

 private:
  // The repeat counts in force.
  std::vector<int> ExpandTimes() const;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

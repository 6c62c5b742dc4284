// argsort: X sorted along "axis" into Out, with each value's position in Indices.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace operators {

class ArgsortOpZent : public OpWithParam<ArgsortParam> {
 public:
  explicit ArgsortOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "argsort"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// cast: converts elements between the types named by "in_dtype" and
// "out_dtype" (variable-type codes); the kernel does the conversion and
// sets the output's precision.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/cast.h"

namespace morvik {
namespace zent {
namespace operators {

class CastOp : public OpWithParam<CastParam> {
 public:
  explicit CastOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "cast"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// write_to_array: stores a tensor into a tensor array at the position of a
// one-element index tensor (the kernel grows the array).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace operators {

class WriteToArrayOp : public OpWithParam<WriteToArrayParam> {
 public:
  explicit WriteToArrayOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "write_to_array"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

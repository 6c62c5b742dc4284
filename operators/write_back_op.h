// write_back: hands a tensor (deep copy) or a tensor array (shared
// elements) from a sub-block's result back into a variable of the
// enclosing block. Source and destination are both inputs. The attribute
// "tensor_array_copy", whatever its value, selects the array form.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/framework.h"

namespace morvik {
namespace zent {
namespace operators {

class WriteBackOp : public OpWithParam<WriteBackParam> {
 public:
  explicit WriteBackOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "write_back"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

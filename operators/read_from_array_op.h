// read_from_array: copies one element of a tensor array, chosen by a one-element
// index tensor, into a tensor.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace operators {

class ReadFromArrayOp : public OpWithParam<ReadFromArrayParam> {
 public:
  explicit ReadFromArrayOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "read_from_array"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

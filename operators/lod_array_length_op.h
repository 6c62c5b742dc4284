// lod_array_length: the number of tensors of the array "X" into the
// one-element tensor "Out" (the kernel writes the count).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tensor_info.h"

namespace morvik {
namespace zent {
namespace operators {

class LoDArrayLengthOp : public OpWithParam<LoDArrayLengthParam> {
 public:
  explicit LoDArrayLengthOp(const std::string& type) : OpWithParam(type) {}

  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "lod_array_length"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

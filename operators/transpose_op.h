// "transpose" and "transpose2": permute the axes of a tensor; the second
// form can also record the input shape in "XShape".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class TransposeOp : public OpWithParam<TransposeParam> {
 public:
  explicit TransposeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "transpose"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }
};

class Transpose2Op : public OpWithParam<TransposeParam> {
 public:
  explicit Transpose2Op(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "transpose2"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

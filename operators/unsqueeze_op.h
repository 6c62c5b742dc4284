// unsqueeze and unsqueeze2: insert axes of extent 1 at positions from the
// attribute "axes", the "AxesTensor" or the "AxesTensorList"; unsqueeze2
// can also write "XShape".
#pragma once

#include <string>
#include <vector>

#include "operators/op_with_param.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class UnsqueezeOp : public OpWithParam<UnsqueezeParam> {
 public:
  explicit UnsqueezeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "unsqueeze"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  // Not while the positions come from a tensor: the output shape then
  // depends on its values.
  bool UsesShapeCache() const override;

 protected:
  // The positions of the new axes.
  std::vector<int> Positions() const;
};

class Unsqueeze2Op : public UnsqueezeOp {
 public:
  explicit Unsqueeze2Op(const std::string& type) : UnsqueezeOp(type) {}

  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "unsqueeze2"; }
  using UnsqueezeOp::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

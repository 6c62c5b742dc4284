// expand_v2: broadcasts X to a target shape from the "Shape" tensor, the "expand_shapes_tensor"
// list or the attribute "shape".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tile.h"

namespace morvik {
namespace zent {
namespace operators {

class ExpandV2OpZent : public OpWithParam<ExpandV2Param> {
 public:
  explicit ExpandV2OpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "expand_v2"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

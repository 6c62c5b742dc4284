// "polygon_box_transform": per-position offsets turned into polygon
// coordinates; the output takes the input's dims and LoD. Failed shape
// conditions are fatal.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class PolygonBoxTransformOp : public OpWithParam<PolygonBoxTransformParam> {
 public:
  explicit PolygonBoxTransformOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "polygon_box_transform"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

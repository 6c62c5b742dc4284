// "roi_perspective_transform": every quadrilateral region warped onto a
// fixed grid, with its mask, transform matrix and (unused) warp tables.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace operators {

class RoiPerspectiveTransformOp : public OpWithParam<RoiPerspectiveTransformParam> {
 public:
  explicit RoiPerspectiveTransformOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "roi_perspective_transform"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "grid_sampler": samples X [N, C, H, W] at the normalised (x, y) pairs of
// Grid [N, H, W, 2] into Output [N, C, H, W].
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/grid.h"

namespace morvik {
namespace zent {
namespace operators {

class GridSamplerOp : public OpWithParam<GridSamplerParam> {
 public:
  explicit GridSamplerOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "grid_sampler"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "affine_grid": a batch of 2x3 affine matrices to a sampling grid
// [N, H, W, 2].
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/affine.h"

namespace morvik {
namespace zent {
namespace operators {

class AffineGridOpZent : public OpWithParam<AffineGridParam> {
 public:
  explicit AffineGridOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "affine_grid"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "matrix_nms": per-image, per-class suppression by score decay over the
// matrix of pairwise overlaps. The number of kept boxes depends on the
// data, so the kernel sizes the outputs; the operator infers no shapes.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class MatrixNmsOpZent : public OpWithParam<MatrixNmsParam> {
 public:
  explicit MatrixNmsOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "matrix_nms"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

/*
 * Works out the size of a sampling grid from a batch of affine matrices and a target shape. The
 * target comes from an attribute or, when that is empty, from a tensor, and AttachImpl binds the
 * tensor only in that case. InferShapeImpl makes the same choice by the same emptiness test, so
 * the two must stay in step.
 */
#include "operators/affine_grid_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"

namespace morvik {
namespace zent {
namespace operators {

bool AffineGridOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "Theta");
  param_.output_shape = Attr<std::vector<int32_t>>(op_desc, "output_shape");
  if (param_.output_shape.empty()) {
    if (!op_desc.ContainsInput("OutputShape")) {
      LOG(FATAL) << "The input 'OutputShape' of affine_grid Op should not be null if "
                    "'output_shape' is not configured.";
    }
    param_.OutputShape = BindInput(op_desc, scope, "OutputShape");
  }
  OptionalAttr(op_desc, "align_corners", &param_.align_corners);
  param_.Out = BindOutput(op_desc, scope, "Output");
  return true;
}

bool AffineGridOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  const DDim& x_dims = param_.X->dims();
  CHECK_OR_FALSE(x_dims.size() == 3);
  // Each batch entry is one 2x3 matrix, so Theta is [N, 2, 3].
  CHECK_OR_FALSE(x_dims[1] == 2 && x_dims[2] == 3);
  if (!param_.output_shape.empty()) {
    CHECK_OR_FALSE(param_.output_shape.size() == 4);
  }
  return true;
}

bool AffineGridOpZent::InferShapeImpl() const {
  const int32_t n = static_cast<int32_t>(param_.X->dims()[0]);
  // The tensor's contents, not just its dimensions, decide the output shape, so OutputShape must
  // hold its values before shape inference runs.
  const std::vector<int32_t> shape = param_.output_shape.empty()
                                         ? ReadInt32Values(param_.OutputShape, 4, "OutputShape")
                                         : param_.output_shape;
  // Theta of {8, 2, 3} with a target of {8, 3, 32, 48} gives {8, 32, 48, 2}: the batch size comes
  // from Theta, and entries 0 and 1 of the target are not used.
  param_.Out->Resize({n, shape[2], shape[3], 2});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(affine_grid_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::AffineGridOpZent>("affine_grid");
}

/*
 * Binds the tensors and attributes of a density prior box operator and checks that its tensors are
 * present. AttachImpl gathers everything into param_, mixing attributes read unconditionally with
 * ones a model may omit. CheckShape then tests the four tensor pointers and nothing else.
 */
#include "operators/density_prior_box_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool DensityPriorBoxOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.image = BindInput(op_desc, scope, "Image", kVarLabel);
  param_.boxes = BindOutput(op_desc, scope, "Boxes", kVarLabel);
  param_.variances = BindOutput(op_desc, scope, "Variances", kVarLabel);
  param_.clip = Attr<bool>(op_desc, "clip");
  param_.fixed_sizes = Attr<std::vector<float>>(op_desc, "fixed_sizes");
  param_.fixed_ratios = Attr<std::vector<float>>(op_desc, "fixed_ratios");
  // Stored as variance_values because param_.variances already names the output tensor.
  param_.variance_values = Attr<std::vector<float>>(op_desc, "variances");
  OptionalAttr(op_desc, "aspect_ratios", &param_.aspect_ratios);
  OptionalAttr(op_desc, "max_sizes", &param_.max_sizes);
  OptionalAttr(op_desc, "density_sizes", &param_.density_sizes);
  // Shares its destination with "density_sizes". Being read second, "densities" wins if a model
  // carries both, so swapping the two lines would change the result.
  OptionalAttr(op_desc, "densities", &param_.density_sizes);
  OptionalAttr(op_desc, "min_sizes", &param_.min_sizes);
  OptionalAttr(op_desc, "flip", &param_.flip);
  OptionalAttr(op_desc, "img_w", &param_.img_w);
  OptionalAttr(op_desc, "img_h", &param_.img_h);
  OptionalAttr(op_desc, "step_w", &param_.step_w);
  OptionalAttr(op_desc, "step_h", &param_.step_h);
  // Read with plain Attr, unlike its neighbours, so it is not treated as optional.
  param_.offset = Attr<float>(op_desc, "offset");
  OptionalAttr(op_desc, "prior_num", &param_.prior_num);
  OptionalAttr(op_desc, "order", &param_.order);
  OptionalAttr(op_desc, "flatten_to_2d", &param_.flatten_to_2d);
  return true;
}

// No ranks or extents are compared here, so passing says nothing about the dims.
bool DensityPriorBoxOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.image);
  CHECK_OR_FALSE(param_.boxes);
  CHECK_OR_FALSE(param_.variances);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(density_prior_box_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::DensityPriorBoxOpZent>(
      "density_prior_box");
}

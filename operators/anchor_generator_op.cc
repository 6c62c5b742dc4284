/*
 * Sizes two equally shaped outputs, anchors and variances, from a feature map and the anchor
 * attributes. AttachImpl reads the size and ratio lists, whose lengths InferShapeImpl multiplies
 * to get the anchors per cell. Stride, offset and variance values are recorded but play no part in
 * the shape.
 */
#include "operators/anchor_generator_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool AnchorGeneratorOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Input = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.Anchors = BindOutput(op_desc, scope, "Anchors", kVarLabel);
  param_.Variances = BindOutput(op_desc, scope, "Variances", kVarLabel);
  param_.anchor_sizes = Attr<std::vector<float>>(op_desc, "anchor_sizes");
  param_.aspect_ratios = Attr<std::vector<float>>(op_desc, "aspect_ratios");
  param_.stride = Attr<std::vector<float>>(op_desc, "stride");
  OptionalAttr(op_desc, "variances", &param_.variances);
  OptionalAttr(op_desc, "offset", &param_.offset);
  return true;
}

bool AnchorGeneratorOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.Input);
  CHECK_OR_FALSE(param_.Anchors);
  CHECK_OR_FALSE(param_.Variances);
  const DDim& input_dims = param_.Input->dims();
  // InferShapeImpl reads dimensions 2 and 3, so it depends on this rank.
  CHECK_OR_FALSE(input_dims.size() == 4);
  return true;
}

bool AnchorGeneratorOpZent::InferShapeImpl() const {
  const DDim& input_dims = param_.Input->dims();
  // Every size is paired with every ratio: 4 sizes and 3 ratios make 12 anchors. An empty list
  // makes the count zero.
  const int64_t num_anchors =
      static_cast<int64_t>(param_.aspect_ratios.size() * param_.anchor_sizes.size());
  // An input of {1, 256, 38, 50} with 12 anchors gives {38, 50, 12, 4}; the input's first two
  // dimensions are dropped.
  const std::vector<int64_t> dims = {input_dims[2], input_dims[3], num_anchors, 4};
  param_.Anchors->Resize(dims);
  param_.Variances->Resize(dims);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(anchor_generator_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::AnchorGeneratorOpZent>(
      "anchor_generator");
}

/*
 * Shapes an output from the "shape" attribute and replaces one extent with a batch size taken from
 * Input. AttachImpl collects the attributes, CheckShape rejects unusable ones, and InferShapeImpl
 * reads the batch size from Input's LoD or dims and resizes the output.
 */
#include "operators/fill_constant_batch_size_like_op.h"

#include <vector>

#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool FillConstantBatchSizeLikeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.input = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.dtype = Attr<int32_t>(op_desc, "dtype");
  param_.shape = Attr<std::vector<int32_t>>(op_desc, "shape");
  OptionalAttr(op_desc, "value", &param_.value);
  OptionalAttr(op_desc, "input_dim_idx", &param_.input_dim_idx);
  OptionalAttr(op_desc, "output_dim_idx", &param_.output_dim_idx);
  return true;
}

bool FillConstantBatchSizeLikeOp::CheckShape() const {
  CHECK(param_.out);
  CHECK(param_.input);
  CHECK_GT(param_.shape.size(), 0u);
  // Both indices count from the front: a negative one is fatal, not wrapped.
  CHECK_GE(param_.input_dim_idx, 0);
  CHECK_GE(param_.output_dim_idx, 0);
  return true;
}

bool FillConstantBatchSizeLikeOp::InferShapeImpl() const {
  std::vector<int64_t> output_dim(param_.shape.begin(), param_.shape.end());
  const LoD& lod = param_.input->lod();
  int64_t batch_size = 0;
  // For dimension 0 a LoD takes precedence over the dims. A last level {0, 2, 5} has three entries
  // and gives a batch of 2, even if the tensor has 5 rows. A level with fewer than two entries
  // describes no sequence, so the dims are used.
  if (param_.input_dim_idx == 0 && !lod.empty() && lod.back().size() >= 2) {
    batch_size = static_cast<int64_t>(lod.back().size()) - 1;
  } else {
    const DDim& input_dims = param_.input->dims();
    CHECK_LT(static_cast<size_t>(param_.input_dim_idx), input_dims.size())
        << "input_dim_idx is past the rank of Input";
    batch_size = input_dims[param_.input_dim_idx];
  }
  CHECK_LT(static_cast<size_t>(param_.output_dim_idx), output_dim.size())
      << "output_dim_idx is past the end of shape";
  // Whatever "shape" held at this position is overwritten: {-1, 16} with index 0 and a batch of 2
  // becomes {2, 16}.
  output_dim[param_.output_dim_idx] = batch_size;
  param_.out->Resize(output_dim);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fill_constant_batch_size_like_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FillConstantBatchSizeLikeOp>(
      "fill_constant_batch_size_like");
}

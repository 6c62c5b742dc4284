#include "operators/reshape_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "operators/xshape_dims.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// capacity * extent; an overflow cannot match any input and is refused.
int64_t MultiplyCapacity(int64_t capacity, int64_t extent) {
  int64_t product = 0;
  const bool overflow = __builtin_mul_overflow(capacity, extent, &product);
  CHECK(!overflow) << "Invalid shape is given.";
  return product;
}

}  // namespace

DDim ValidateShape(const std::vector<int>& shape, const DDim& input_dims) {
  const int64_t input_size = input_dims.Product();
  std::vector<int64_t> output_dims(shape.size());
  int64_t capacity = 1;
  int unk_dim_idx = -1;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 0) {
      CHECK_LT(i, input_dims.size()) << "The index of dimension to copy from input shape must "
                                        "be less than the size of input shape.";
      output_dims[i] = input_dims[i];
    } else if (shape[i] == -1) {
      CHECK_EQ(unk_dim_idx, -1) << "Only one input dimension of Attr(shape) can be unknown.";
      unk_dim_idx = static_cast<int>(i);
      output_dims[i] = -1;
    } else {
      CHECK_GT(shape[i], 0) << "Each input dimension of Attr(shape) must not be negtive except "
                               "one unknown dimension.";
      output_dims[i] = shape[i];
    }
    capacity = MultiplyCapacity(capacity, output_dims[i]);
  }

  if (unk_dim_idx != -1) {
    for (size_t i = 0; i < input_dims.size(); ++i) {
      if (input_dims[i] < 1) return DDim(std::move(output_dims));
    }
    // capacity is the negated product of positive extents here.
    output_dims[unk_dim_idx] = -input_size / capacity;
    CHECK_EQ(output_dims[unk_dim_idx] * capacity, -input_size) << "Invalid shape is given.";
  } else {
    CHECK_EQ(capacity, input_size) << "Invalid shape is given.";
  }
  return DDim(std::move(output_dims));
}

bool ReshapeOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  return true;
}

std::vector<int> ReshapeOp::TargetShape() const {
  if (!param_.shape_tensor_vct.empty()) {
    std::vector<int> shape;
    shape.reserve(param_.shape_tensor_vct.size());
    for (size_t i = 0; i < param_.shape_tensor_vct.size(); ++i) {
      const TensorZent* extent = param_.shape_tensor_vct[i];
      if (!extent->dims().empty()) {
        shape.push_back(ReadFirstInt32(extent, "ShapeTensor"));
        continue;
      }
      // A tensor without dimensions stands for the attribute's extent.
      if (param_.shape_vct.empty()) LOG(FATAL) << "Input shape error";
      CHECK_LT(i, param_.shape_vct.size())
          << "the attribute shape has no extent for the ShapeTensor without dimensions";
      shape.push_back(param_.shape_vct[i]);
    }
    return shape;
  }
  if (param_.shape_tensor != nullptr && param_.shape_tensor->IsInitialized()) {
    return ReadAllInt32Values(param_.shape_tensor, "Shape");
  }
  if (param_.shape_vct.empty()) LOG(FATAL) << "Input shape error";
  return param_.shape_vct;
}

bool ReshapeOp::InferShapeImpl() const {
  param_.output->Resize(ValidateShape(TargetShape(), param_.x->dims()));
  if (param_.output != param_.x) param_.output->set_lod(param_.x->lod());
  return true;
}

bool ReshapeOp::InferShapeCached() {
  // The base cache keys on the input's dims and LoD; a new target shape
  // empties it, which makes the lookup miss and infer.
  std::vector<int> target = TargetShape();
  if (target != last_target_shape_) {
    cached_input_dims_.clear();
    last_target_shape_ = std::move(target);
  }
  return OpZent::InferShapeCached();
}

bool ReshapeOp::InferType() {
  param_.output->set_precision(param_.x->precision());
  return true;
}

bool ReshapeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  CHECK(param_.x);
  param_.output = BindOutput(op_desc, scope, "Out");
  CHECK(param_.output);
  watched_inputs_.push_back(param_.x);
  watched_outputs_.push_back(param_.output);

  param_.shape_tensor_vct.clear();
  const std::vector<std::string> shape_tensor_names = op_desc.Input("ShapeTensor");
  if (!shape_tensor_names.empty()) {
    for (const std::string& name : shape_tensor_names) {
      // Names without a variable are skipped; the count check below reports none.
      if (Variable* var = FindVariable(scope, name)) {
        param_.shape_tensor_vct.push_back(var->GetMutable<TensorZent>());
      }
    }
    CHECK_GT(param_.shape_tensor_vct.size(), 0u)
        << "ShapeError: When `shape` in ReshapeOp is a list or tuple which contains Tensor, the "
           "shape's size can't be zero. But received shape's size is "
        << param_.shape_tensor_vct.size();
  }
  param_.shape_tensor = BindOptionalInput(op_desc, scope, "Shape");
  OptionalAttr(op_desc, "shape", &param_.shape_vct);
  OptionalAttr(op_desc, "inplace", &param_.inplace);
  return true;
}

bool Reshape2Op::CheckShape() const {
  if (!ReshapeOp::CheckShape()) return false;
  CHECK_OR_FALSE(param_.xshape);
  return true;
}

bool Reshape2Op::InferShapeImpl() const {
  ReshapeOp::InferShapeImpl();
  param_.xshape->Resize(XShapeDims(param_.x->dims()));
  if (param_.xshape != param_.x) param_.xshape->set_lod(param_.x->lod());
  return true;
}

bool Reshape2Op::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  ReshapeOp::AttachImpl(op_desc, scope);
  Variable* xshape_var = BindVariable(op_desc, scope, ArgSide::kOutput, "XShape");
  CHECK(xshape_var);
  param_.xshape = xshape_var->GetMutable<TensorZent>();
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(reshape_op) {
  using morvik::zent::RegisterOperator;
  RegisterOperator<morvik::zent::operators::ReshapeOp>("reshape");
  RegisterOperator<morvik::zent::operators::Reshape2Op>("reshape2");
}

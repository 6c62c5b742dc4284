/*
 * Works out the shape of a constant-filled tensor and, when a value tensor is bound, its
 * precision. AttachImpl gathers every shape source the description offers without choosing between
 * them. InferShapeImpl chooses each time it runs, because shapes held in tensors are read from
 * their contents and not from the description.
 */
#include "operators/fill_constant_op.h"

#include <string>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"

namespace morvik {
namespace zent {
namespace operators {

bool FillConstantOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.dtype = Attr<int32_t>(op_desc, "dtype");
  if (op_desc.ContainsAttr("shape")) {
    // The attribute comes as 32-bit or 64-bit integers; the 32-bit list is widened so that
    // param_.shape has one element type.
    if (op_desc.GetAttrType("shape") == OpAttrType::INT32_LIST) {
      const std::vector<int32_t> shape = op_desc.GetAttr<std::vector<int32_t>>("shape").Copy();
      param_.shape.assign(shape.begin(), shape.end());
    } else {
      param_.shape = Attr<std::vector<int64_t>>(op_desc, "shape");
    }
  }
  param_.value = Attr<float>(op_desc, "value");
  param_.force_cpu = Attr<bool>(op_desc, "force_cpu");

  if (!op_desc.Input("ValueTensor").empty()) {
    param_.value_tensor = BindInput(op_desc, scope, "ValueTensor", kVarLabel);
    // This runs while attaching, so the value tensor must already have its dims by then.
    CHECK_EQ(param_.value_tensor->numel(), 1)
        << "When use Tensor as value to set Tensor value in fill_cosntant, value "
           "input(ValueTensor) size must be 1, but get "
        << param_.value_tensor->numel();
  }
  if (!op_desc.Input("ShapeTensor").empty()) {
    param_.shape_tensor = BindInput(op_desc, scope, "ShapeTensor", kVarLabel);
  }
  // Emptied first, so that attaching again with a description that names no list does not keep the
  // earlier tensors.
  param_.shape_tensor_list.clear();
  if (!op_desc.Input("ShapeTensorList").empty()) {
    param_.shape_tensor_list = BindInputList(op_desc, scope, "ShapeTensorList", kVarLabel);
  }
  return true;
}

bool FillConstantOp::CheckShape() const {
  CHECK(param_.out);
  return true;
}

// The sources are tried in a fixed order: the shape tensor, then the tensor list, then the
// attribute. The tensors must hold their values by the time this runs. A list of three tensors
// holding 2, 3 and 4 gives {2, 3, 4}, and an attribute beside it is ignored.
bool FillConstantOp::InferShapeImpl() const {
  std::vector<int64_t> out_shape;
  if (param_.shape_tensor != nullptr) {
    for (int32_t extent : ReadAllInt32Values(param_.shape_tensor, "ShapeTensor")) {
      out_shape.push_back(extent);
    }
  } else if (!param_.shape_tensor_list.empty()) {
    for (size_t i = 0; i < param_.shape_tensor_list.size(); ++i) {
      out_shape.push_back(ReadFirstInt32(param_.shape_tensor_list[i],
                                         "ShapeTensorList[" + std::to_string(i) + "]"));
    }
  } else if (!param_.shape.empty()) {
    out_shape = param_.shape;
  } else {
    // An empty "shape" attribute counts as no shape, so it ends here too unless a tensor supplies
    // the extents.
    LOG(FATAL) << "no valid out_shape. Must set one of shape_tensor, or shape_tensor_list, or "
                  "shape.";
  }
  param_.out->Resize(out_shape);
  return true;
}

bool FillConstantOp::InferType() {
  // Without a value tensor the precision is left untouched here.
  if (param_.value_tensor != nullptr) param_.out->set_precision(param_.value_tensor->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fill_constant_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FillConstantOp>("fill_constant");
}

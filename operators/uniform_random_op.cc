#include "operators/uniform_random_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

bool HoldsIntegers(const TensorZent* t) {
  if (t->precision() == PrecisionType::kInt32 || t->precision() == PrecisionType::kInt64) {
    return true;
  }
  LOG(INFO) << "The dtype of shape tensor must be int32 or int64.";
  return false;
}

}  // namespace

bool UniformRandomOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.shape = Attr<std::vector<int64_t>>(op_desc, "shape");
  param_.min = Attr<float>(op_desc, "min");
  param_.max = Attr<float>(op_desc, "max");
  param_.seed = Attr<int32_t>(op_desc, "seed");
  param_.dtype = Attr<int32_t>(op_desc, "dtype");
  if (ListsInput(op_desc, "ShapeTensor")) {
    param_.shape_tensor = BindInput(op_desc, scope, "ShapeTensor", kVarLabel);
  }
  param_.shape_tensor_list.clear();
  if (ListsInput(op_desc, "ShapeTensorList")) {
    param_.shape_tensor_list = BindInputList(op_desc, scope, "ShapeTensorList", kVarLabel);
  }
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool UniformRandomOpZent::CheckShape() const { return true; }

bool UniformRandomOpZent::InferShapeImpl() const {
  std::vector<int64_t> shape;
  if (param_.shape_tensor != nullptr) {
    if (HoldsIntegers(param_.shape_tensor)) {
      shape = ReadAllInt64Values(param_.shape_tensor, "uniform_random ShapeTensor");
    }
  } else if (!param_.shape_tensor_list.empty()) {
    for (const TensorZent* t : param_.shape_tensor_list) {
      if (HoldsIntegers(t)) shape.push_back(ReadFirstInt64(t, "uniform_random ShapeTensorList"));
    }
  } else if (!param_.shape.empty()) {
    shape = param_.shape;
  } else {
    LOG(FATAL) << "no valid out_shape. Must set one of shape_tensor, or shape_tensor_list, or "
                  "shape.";
  }
  for (int64_t extent : shape) {
    CHECK_GE(extent, 0) << "uniform_random: the output shape has a negative extent";
  }
  param_.Out->Resize(shape);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(uniform_random_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::UniformRandomOpZent>("uniform_random");
}

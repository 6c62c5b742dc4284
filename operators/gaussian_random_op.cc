#include "operators/gaussian_random_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool GaussRandomOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  if (ListsInput(op_desc, "ShapeTensor")) {
    param_.ShapeTensor = BindInput(op_desc, scope, "ShapeTensor", kVarLabel);
  }
  if (op_desc.ContainsInput("ShapeTensorList")) {
    param_.ShapeTensorList.clear();
    if (ListsInput(op_desc, "ShapeTensorList")) {
      param_.ShapeTensorList = BindInputList(op_desc, scope, "ShapeTensorList", kVarLabel);
    }
  }
  OptionalAttr(op_desc, "mean", &param_.mean);
  OptionalAttr(op_desc, "seed", &param_.seed);
  OptionalAttr(op_desc, "dtype", &param_.dtype);
  OptionalAttr(op_desc, "shape", &param_.shape);
  OptionalAttr(op_desc, "std", &param_.std);
  return true;
}

bool GaussRandomOp::CheckShape() const {
  if (param_.ShapeTensor == nullptr && param_.ShapeTensorList.empty()) {
    CHECK(param_.shape.size() > 0) << "Attribute(shape) of GaussRandomOp must be set and "
                                      "shape.size() > 0";
  }
  return true;
}

bool GaussRandomOp::InferShapeImpl() const {
  if (!param_.shape.empty()) {
    for (int64_t extent : param_.shape) {
      CHECK_GE(extent, 0) << "gaussian_random: the attribute shape has a negative extent";
    }
    param_.Out->Resize(param_.shape);
  } else if (param_.ShapeTensor != nullptr) {
    // A placeholder of the right rank; the kernel reads the extents.
    param_.Out->Resize(std::vector<int64_t>(static_cast<size_t>(param_.ShapeTensor->numel()), 1));
  } else {
    param_.Out->Resize(std::vector<int64_t>{});
  }
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(gaussian_random_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::GaussRandomOp>("gaussian_random");
}

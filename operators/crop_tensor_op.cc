/*
 * Binds a crop whose shape and offsets can arrive as tensors, tensor arrays or attributes.
 * AttachImpl records every source that is present, and InferShapeImpl picks one for the shape.
 * Because the shape may come from tensor contents and not just dims, those tensors must hold their
 * values before inference runs.
 */
#include "operators/crop_tensor_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// An optional tensor-array input; null when the scope lacks the variable,
// fatal when it holds something else.
const TensorArray* BindOptionalArray(const fbs::OpDescView& op_desc, const Scope* scope,
                                     const char* param) {
  // The test comes first so that front() is reached only for a listed parameter. The result points
  // at the array Get returns; no copy is made here.
  if (!ListsInput(op_desc, param)) return nullptr;
  Variable* var = scope->FindVar(op_desc.Input(param).front());
  if (var == nullptr) return nullptr;
  return &var->Get<TensorArray>();
}

}  // namespace

bool CropTensorOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Scope::FindTensor: an absent tensor is null (CheckShape reports X), a
  // variable holding something else is fatal.
  param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.Shape =
      ListsInput(op_desc, "Shape") ? scope->FindTensor(op_desc.Input("Shape").front()) : nullptr;
  param_.Offsets = ListsInput(op_desc, "Offsets")
                       ? scope->FindTensor(op_desc.Input("Offsets").front())
                       : nullptr;
  param_.ShapeTensor = BindOptionalArray(op_desc, scope, "ShapeTensor");
  param_.OffsetsTensor = BindOptionalArray(op_desc, scope, "OffsetsTensor");
  param_.offsets = Attr<std::vector<int>>(op_desc, "offsets");
  param_.shape = Attr<std::vector<int>>(op_desc, "shape");
  return true;
}

bool CropTensorOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool CropTensorOpZent::InferShapeImpl() const {
  std::vector<int64_t> out_dims;
  // Precedence is Shape, then ShapeTensor, then the attribute; a lower source is ignored even if
  // it is set.
  if (param_.Shape != nullptr) {
    for (const int32_t v : ReadAllInt32Values(param_.Shape, "crop_tensor Shape")) {
      out_dims.push_back(v);
    }
  } else if (param_.ShapeTensor != nullptr) {
    // Each array element supplies one extent, in array order: tensors holding 2, 3 and 4 give [2,
    // 3, 4].
    for (const TensorZent& t : *param_.ShapeTensor) {
      out_dims.push_back(ReadFirstInt32(&t, "crop_tensor ShapeTensor"));
    }
  } else {
    out_dims.assign(param_.shape.begin(), param_.shape.end());
  }
  // Extents are passed on as read, so a -1 reaches Resize unchanged.
  param_.Out->Resize(out_dims);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(crop_tensor_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CropTensorOpZent>("crop_tensor");
}

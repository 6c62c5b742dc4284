/*
 * Binds a crop operator and works out its output dims. AttachImpl collects both possible sources
 * of the shape, and InferShapeImpl prefers the dims of Y over the shape attribute. The offsets are
 * only carried along in param_, since they do not change the output size.
 */
#include "operators/crop_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool CropOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Scope::FindTensor: an absent X or Y is null (CheckShape reports X), a
  // variable holding something else is fatal.
  param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.Y = ListsInput(op_desc, "Y") ? scope->FindTensor(op_desc.Input("Y").front()) : nullptr;
  param_.Offsets = ListsInput(op_desc, "Offsets")
                       ? scope->FindTensor(op_desc.Input("Offsets").front())
                       : nullptr;
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.offsets = Attr<std::vector<int>>(op_desc, "offsets");
  param_.shape = Attr<std::vector<int>>(op_desc, "shape");
  return true;
}

bool CropOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool CropOpZent::InferShapeImpl() const {
  if (param_.Y != nullptr) {
    param_.Out->Resize(param_.Y->dims());
    return true;
  }
  // The next steps read element 0, so an empty attribute must stop here.
  CHECK(!param_.shape.empty()) << "crop without Y needs a non-empty shape attribute";
  std::vector<int64_t> out_dims(param_.shape.begin(), param_.shape.end());
  // Only the leading extent is resolved from X. For X [8, 3, 256, 256], shape {-1, 3, 224, 224}
  // becomes [8, 3, 224, 224].
  if (out_dims[0] == -1) out_dims[0] = param_.X->dims()[0];
  param_.Out->Resize(out_dims);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(crop_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CropOpZent>("crop");
}

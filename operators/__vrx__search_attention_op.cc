// No kernel of this library runs them.
#include "operators/__vrx__search_attention_op.h"

#include "core/op_registry.h"
#include "operators/vrx_binding.h"

namespace morvik {
namespace zent {
namespace operators {

// Accepts any shape, so the operators built on this base rely on their descriptions being
// consistent.
bool VRXTruskSearchAttentionBase::CheckShape() const { return true; }

// The output mirrors the input's shape and LoD; when both arguments name the same tensor there is
// nothing to copy.
bool VRXTruskSearchAttentionBase::InferShapeImpl() const {
  if (param_.Out != param_.X) {
    param_.Out->Resize(param_.X->dims());
    param_.Out->set_lod(param_.X->lod());
  }
  return true;
}

// Resolves the four names first, then fetches each variable's tensor through GetMutable, inputs as
// well as the output.
bool VRXTruskSearchAttentionBase::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const std::string x = FirstInputName(op_desc, "X");
  const std::string w = FirstInputName(op_desc, "W");
  const std::string b = FirstInputName(op_desc, "b");
  const std::string out = FirstOutputName(op_desc, "Out");
  param_.X = FindVariable(scope, x, kVarLabel)->GetMutable<TensorZent>();
  param_.W = FindVariable(scope, w, kVarLabel)->GetMutable<TensorZent>();
  param_.b = FindVariable(scope, b, kVarLabel)->GetMutable<TensorZent>();
  param_.Out = FindVariable(scope, out, kVarLabel)->GetMutable<TensorZent>();
  param_.W_max = Attr<float>(op_desc, "W_max");
  param_.pad_id = Attr<int32_t>(op_desc, "pad_id");
  param_.alpha0 = Attr<float>(op_desc, "alpha0");
  param_.alpha1 = Attr<float>(op_desc, "alpha1");
  // This mask is a plain float attribute, unlike the multi-encoder operator's mask, which is an
  // optional tensor.
  param_.mask = Attr<float>(op_desc, "mask");
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__search_attention_op) {
  RegisterOperator<VRXTruskSearchAttentionOp>("__vrx__trusk_search_attention");
  RegisterOperator<VRXTruskSearchAttention2Op>("__vrx__trusk_search_attention2");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

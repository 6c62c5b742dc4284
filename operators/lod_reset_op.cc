/*
 * Binds X, Out and an optional Y, then gives Out the dims and precision of X. Shape inference also
 * insists that the new offsets have a source, which is either Y or a non-empty target_lod.
 */
#include "operators/lod_reset_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool LodResetOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool LodResetOp::InferShapeImpl() const {
  CHECK_OR_FALSE(param_.Out);
  // When Out is the same tensor as X its dims are right already, so the resize is left out.
  if (param_.Out != param_.X) param_.Out->Resize(param_.X->dims());
  // With Y bound, target_lod may be empty; without Y an empty list fails the check.
  if (param_.Y == nullptr) {
    CHECK_GT(param_.target_lod.size(), 0) << "target lod must be provided when Y is not exist";
  }
  return true;
}

bool LodResetOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

bool LodResetOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  Variable* x = FindVariable(scope, FirstInputName(op_desc, "X"));
  // A variable that is not found leaves a null pointer here, which the checks below catch.
  param_.X = x == nullptr ? nullptr : x->GetMutable<TensorZent>();
  param_.Y = BindOptionalInput(op_desc, scope, "Y");
  Variable* out = FindVariable(scope, FirstOutputName(op_desc, "Out"));
  param_.Out = out == nullptr ? nullptr : out->GetMutable<TensorZent>();
  CHECK(param_.X);
  CHECK(param_.Out);
  param_.target_lod = Attr<std::vector<int32_t>>(op_desc, "target_lod");
  return true;
}

MORVIK_REGISTER_OPERATORS(lod_reset_op) { RegisterOperator<LodResetOp>("lod_reset"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

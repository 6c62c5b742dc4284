/*
 * Gives Out the shape of the one candidate in X that Mask points at. AttachImpl collects the
 * candidates in the order the model lists them, and InferShapeImpl indexes that list with a value
 * read from Mask, so Mask must already hold its data when shapes are inferred.
 */
#include "operators/select_input_op.h"

#include <cstdint>
#include <string>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SelectInputOpZent::CheckShape() const {
  CHECK_GE_OR_FALSE(param_.X.size(), 1UL);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool SelectInputOpZent::InferShapeImpl() const {
  const size_t n = param_.X.size();
  CHECK_GT_OR_FALSE(n, 0);
  // With three candidates, a Mask of 2 picks the last one, while 3 or -1 is fatal at the next
  // check.
  const int32_t k = ReadFirstValue<int32_t>(param_.Mask, "select_input Mask");
  CHECK(k >= 0 && static_cast<size_t>(k) < n)
      << "select_input: Mask selects candidate " << k << " of " << n;
  if (param_.Out != param_.X[k]) param_.Out->Resize(param_.X[k]->dims());
  return true;
}

bool SelectInputOpZent::InferType() {
  CHECK(!param_.X.empty()) << "select_input has no candidates";
  // The precision comes from the first candidate, whichever one Mask selects later.
  param_.Out->set_precision(param_.X.front()->precision());
  return true;
}

bool SelectInputOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Without this, attaching a second time would append to the earlier candidates and shift what
  // Mask selects.
  param_.X.clear();
  const std::string mask = FirstInputName(op_desc, "Mask");
  const std::string out = FirstOutputName(op_desc, "Out");
  FirstInputName(op_desc, "X");  // fatal when "X" lists no name
  for (const std::string& name : op_desc.Input("X")) {
    param_.X.push_back(FindVariable(scope, name, kVarLabel)->GetMutable<TensorZent>());
  }
  param_.Out = FindVariable(scope, out, "scope->FindVar(out)")->GetMutable<TensorZent>();
  param_.Mask = FindVariable(scope, mask, kVarLabel)->GetMutable<TensorZent>();
  return true;
}

MORVIK_REGISTER_OPERATORS(select_input_op) {
  RegisterOperator<SelectInputOpZent>("select_input");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

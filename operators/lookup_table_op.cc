/*
 * Binds a table and a list of ids and works out the shape of the looked-up rows. The part of the
 * binding shared with lookup_table_v2 is a free function; the attributes read after it belong to
 * this operator alone.
 */
#include "operators/lookup_table_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

void BindLookupTable(const fbs::OpDescView& op_desc, Scope* scope, LookupTableParam* param) {
  param->W = scope->FindTensor(FirstInputName(op_desc, "W"));
  // Neither lookup is tested here, so a missing table or id tensor shows up as null and is caught
  // by CheckShape.
  param->Ids = scope->FindTensor(FirstInputName(op_desc, "Ids"));
  param->Out = BindOutput(op_desc, scope, "Out");
  param->padding_idx = Attr<int64_t>(op_desc, "padding_idx");
}

bool LookupTableOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  BindLookupTable(op_desc, scope, &param_);
  OptionalAttr(op_desc, "is_test", &param_.is_test);
  OptionalAttr(op_desc, "entry_config", &param_.entry_config);
  OptionalAttr(op_desc, "entry", &param_.entry);
  return true;
}

bool LookupTableOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.W);
  CHECK_OR_FALSE(param_.Ids);
  CHECK_OR_FALSE(param_.Out);
  const DDim& table_dims = param_.W->dims();
  const DDim& ids_dims = param_.Ids->dims();
  const size_t ids_rank = ids_dims.size();
  CHECK_EQ_OR_FALSE(table_dims.size(), 2);
  // A rank-0 Ids has no last extent to test.
  CHECK_GT_OR_FALSE(ids_rank, 0);
  // The last extent must be 1 because InferShapeImpl overwrites it, and a larger one would be lost
  // from the shape.
  CHECK_EQ_OR_FALSE(ids_dims[ids_rank - 1], 1);
  return true;
}

bool LookupTableOpZent::InferShapeImpl() const {
  std::vector<int64_t> out = param_.Ids->dims().Vectorize();
  // With Ids [3, 7, 1] and W [1000, 64], Out becomes [3, 7, 64]. The call to back() needs a rank
  // of at least 1, which CheckShape tests.
  out.back() = param_.W->dims()[1];
  param_.Out->Resize(DDim(out));
  if (param_.Out != param_.Ids) param_.Out->set_lod(param_.Ids->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(lookup_table_op) {
  RegisterOperator<LookupTableOpZent>("lookup_table");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

/*
 * Takes its binding from BindLookupTable and adds a shape rule that appends the table width to the
 * ids' dims, so no trailing extent of 1 is required.
 */
#include "operators/lookup_table_v2_op.h"

#include <vector>

#include "operators/lookup_table_op.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool LookupTableV2OpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  BindLookupTable(op_desc, scope, &param_);
  return true;
}

bool LookupTableV2OpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.W);
  CHECK_OR_FALSE(param_.Ids);
  CHECK_OR_FALSE(param_.Out);
  const DDim& table_dims = param_.W->dims();
  CHECK_EQ_OR_FALSE(table_dims.size(), 2);
  return true;
}

bool LookupTableV2OpZent::InferShapeImpl() const {
  std::vector<int64_t> out = param_.Ids->dims().Vectorize();
  // Ids [3, 7] with W [1000, 64] gives [3, 7, 64]. Appending also works for rank-0 ids, which give
  // [64], so CheckShape sets no rank for Ids.
  out.push_back(param_.W->dims()[1]);
  param_.Out->Resize(DDim(out));
  if (param_.Out != param_.Ids) param_.Out->set_lod(param_.Ids->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(lookup_table_v2_op) {
  RegisterOperator<LookupTableV2OpZent>("lookup_table_v2");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

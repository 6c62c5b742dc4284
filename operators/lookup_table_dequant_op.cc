/*
 * Binds a quantised table, the ids and the output, checks their ranks, and derives the width of an
 * output row from that of a table row. InferShapeImpl relies on the conditions that CheckShape
 * tests.
 */
#include "operators/lookup_table_dequant_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool LookupTableDequantOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.W = BindInput(op_desc, scope, "W");
  param_.Ids = BindInput(op_desc, scope, "Ids");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.padding_idx = Attr<int64_t>(op_desc, "padding_idx");
  return true;
}

bool LookupTableDequantOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.W);
  CHECK_OR_FALSE(param_.Ids);
  CHECK_OR_FALSE(param_.Out);
  const DDim& table_dims = param_.W->dims();
  const DDim& ids_dims = param_.Ids->dims();
  const size_t ids_rank = ids_dims.size();
  CHECK_EQ_OR_FALSE(table_dims.size(), 2);
  // A rank-0 Ids has no last extent to test.
  CHECK_GT_OR_FALSE(ids_rank, 0);
  CHECK_EQ_OR_FALSE(ids_dims[ids_rank - 1], 1);
  // Two columns of a row are taken by its minimum and maximum, so a width of 2 would leave no
  // codes.
  CHECK_GT_OR_FALSE(table_dims[1], 2);
  return true;
}

bool LookupTableDequantOpZent::InferShapeImpl() const {
  std::vector<int64_t> out = param_.Ids->dims().Vectorize();
  // Each remaining float column holds four one-byte codes. With W [100, 18] and Ids [5, 1], Out
  // becomes [5, 64], as 4 * (18 - 2) = 64.
  out.back() = 4 * (param_.W->dims()[1] - 2);
  param_.Out->Resize(DDim(out));
  if (param_.Out != param_.Ids) param_.Out->set_lod(param_.Ids->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(lookup_table_dequant_op) {
  RegisterOperator<LookupTableDequantOpZent>("lookup_table_dequant");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

#include "operators/index_select_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool Index_selectOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  CHECK_OR_FALSE(param_.dim >= static_cast<int>(-(param_.X)->dims().size()));
  CHECK_OR_FALSE(param_.dim < static_cast<int>((param_.X)->dims().size()));
  return true;
}

bool Index_selectOpZent::InferShapeImpl() const {
  // CheckShape ran on the first run only; a later X may have another rank.
  const int rank = static_cast<int>(param_.X->dims().size());
  CHECK(param_.dim >= -rank && param_.dim < rank)
      << "index_select dim " << param_.dim << " outside the rank " << rank << " of X";
  if (param_.dim < 0) param_.dim += rank;
  CHECK(param_.Index) << "index_select lists no Index tensor";
  CHECK_EQ(param_.Index->dims().size(), 1UL) << "\"Index\" must be 1-D";
  DDim out_dims = param_.X->dims();
  out_dims[param_.dim] = param_.Index->dims()[0];
  param_.Out->Resize(out_dims);
  return true;
}

bool Index_selectOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  OptionalAttr(op_desc, "dim", &param_.dim);
  param_.X = BindInput(op_desc, scope, "X");
  param_.Index = BindInput(op_desc, scope, "Index");
  param_.Out = BindOutput(op_desc, scope, "Out");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(index_select_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::Index_selectOpZent>("index_select");
}

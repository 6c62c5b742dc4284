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
  const int rank = static_cast<int>(param_.X->dims().size());
  const int dim = param_.dim < 0 ? param_.dim + rank : param_.dim;
  CHECK(param_.Index) << "index_select lists no Index tensor";
  // The count of indices is Index's first extent ([N] or [N, 1]).
  CHECK(!param_.Index->dims().empty()) << "index_select: \"Index\" has rank 0";
  DDim out_dims = param_.X->dims();
  out_dims[dim] = param_.Index->dims()[0];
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

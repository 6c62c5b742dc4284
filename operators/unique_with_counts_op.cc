#include "operators/unique_with_counts_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool UniqueWithCountsOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.Index = BindOutput(op_desc, scope, "Index");
  param_.Count = BindOutput(op_desc, scope, "Count");
  CHECK(param_.X) << "Input(X) of UniqueWithCountsOp should not be null.";
  CHECK(param_.Out) << "Output(Out) of UniqueWithCountsOp should not be null.";
  CHECK(param_.Index) << "Output(Index) of UniqueWithCountsOp should not be null.";
  CHECK(param_.Count) << "Output(Count) of UniqueWithCountsOp should not be null.";
  return true;
}

bool UniqueWithCountsOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool UniqueWithCountsOp::InferShapeImpl() const {
  const DDim& dims = param_.X->dims();
  param_.Out->Resize(dims);
  param_.Index->Resize(dims);
  param_.Count->Resize(dims);
  return true;
}

bool UniqueWithCountsOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(unique_with_counts_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::UniqueWithCountsOp>(
      "unique_with_counts");
}

#include "operators/linspace_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"

namespace morvik {
namespace zent {
namespace operators {

bool LinspaceOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Start = BindInput(op_desc, scope, "Start", kVarLabel);
  param_.Stop = BindInput(op_desc, scope, "Stop", kVarLabel);
  param_.Num = BindInput(op_desc, scope, "Num", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  OptionalAttr(op_desc, "dtype", &param_.dtype);
  return true;
}

bool LinspaceOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.Start);
  CHECK_OR_FALSE(param_.Stop);
  CHECK_OR_FALSE(param_.Num);
  CHECK_OR_FALSE(param_.Out);
  const int64_t start_dims_size = static_cast<int64_t>(param_.Start->dims().size());
  const int64_t stop_dims_size = static_cast<int64_t>(param_.Stop->dims().size());
  const int64_t num_dims_size = static_cast<int64_t>(param_.Num->dims().size());
  CHECK_EQ(start_dims_size, 1) << "The shape of input start must be 1.";
  CHECK_EQ(stop_dims_size, 1) << "The shape of input stop must be 1.";
  CHECK_EQ(num_dims_size, 1) << "The shape of input num must be 1.";
  return true;
}

bool LinspaceOpZent::InferShapeImpl() const {
  param_.Out->set_precision(param_.dtype == 2 ? PrecisionType::kInt32 : PrecisionType::kFloat);
  const int32_t n = ReadFirstValue<int32_t>(param_.Num, "Num");
  CHECK_GE(n, 0) << "linspace: Num must not be negative";
  param_.Out->Resize({static_cast<int64_t>(n)});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(linspace_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::LinspaceOpZent>("linspace");
}

#include "operators/gather_op.h"

#include "operators/gather_axis.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool GatherOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Index = BindInput(op_desc, scope, "Index");
  param_.Out = BindOutput(op_desc, scope, "Out");
  OptionalAttr(op_desc, "axis", &param_.axis);
  // An "Axis" name the scope lacks is fatal here, not a null read later.
  param_.Axis = BindOptionalInput(op_desc, scope, "Axis");
  if (param_.Axis != nullptr) {
    CHECK_EQ(param_.Axis->numel(), 1) << "value Axis size must be 1, but get"
                                      << param_.Axis->numel();
  }
  CHECK(param_.X) << "X is null";
  CHECK(param_.Index) << "index is null";
  CHECK(param_.Out) << "out is null";
  return true;
}

bool GatherOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Index);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool GatherOp::InferShapeImpl() const {
  const int32_t axis = GatherAxis(param_);
  const DDim& x_dims = param_.X->dims();
  const DDim& index_dims = param_.Index->dims();
  std::vector<int64_t> out = x_dims.Vectorize();
  if (axis == -1) {
    CHECK(index_dims.size() == 1 || (index_dims.size() == 2 && index_dims[1] == 1))
        << "index dims unmatch";
    out[0] = index_dims[0];
  } else {
    out[static_cast<size_t>(axis)] = index_dims.Product();
  }
  param_.Out->Resize(DDim(out));
  return true;
}

bool GatherOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(gather_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::GatherOp>("gather");
}

/*
 * Infers the shape left after one axis is reduced to an index. AttachImpl narrows the axis from
 * the model's 64 bits, CheckShape holds it to the input's rank, and InferShapeImpl relies on that
 * range when it resolves a negative axis.
 */
#include "operators/argmax_op.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ArgmaxOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  // The valid range is -rank to rank - 1, so -4 to 3 for a 4-D input. The cast keeps a negative
  // axis in a signed comparison.
  CHECK_OR_FALSE(param_.Axis < static_cast<int>((param_.X)->dims().size()));
  CHECK_OR_FALSE(param_.Axis >= static_cast<int>(-(param_.X)->dims().size()));
  return true;
}

bool ArgmaxOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  const int rank = static_cast<int>(x_dims.size());
  const int axis = param_.Axis < 0 ? param_.Axis + rank : param_.Axis;
  std::vector<int64_t> out_dims;
  for (int i = 0; i < axis; ++i) out_dims.push_back(x_dims[i]);
  // For X of {2, 3, 4} and axis 1, the result is {2, 1, 4} with keepdims and {2, 4} without.
  if (param_.keepdims) out_dims.push_back(1);
  for (int i = axis + 1; i < rank; ++i) out_dims.push_back(x_dims[i]);
  param_.Out->Resize(DDim(std::move(out_dims)));
  return true;
}

bool ArgmaxOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  OptionalAttr(op_desc, "keepdims", &param_.keepdims);
  OptionalAttr(op_desc, "dtype", &param_.dtype);
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  const int64_t axis = Attr<int64_t>(op_desc, "axis");
  // The test must come before the cast: 4294967297 would typically narrow to 1 and then pass
  // CheckShape as an ordinary axis.
  CHECK(axis >= std::numeric_limits<int32_t>::min() && axis <= std::numeric_limits<int32_t>::max())
      << "the attribute axis " << axis << " of arg_max is outside the int32 range";
  param_.Axis = static_cast<int>(axis);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(argmax_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ArgmaxOpZent>("arg_max");
}

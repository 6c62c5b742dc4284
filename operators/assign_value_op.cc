/*
 * Prepares a constant output whose shape and values both come from the model's attributes.
 * AttachImpl collects the shape, the dtype and four optional value lists; CheckShape compares the
 * shape's element count with the lengths of those lists, and InferShapeImpl resizes Out. No input
 * tensor is involved.
 */
#include "operators/assign_value_op.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The element count of the model's shape: each extent non-negative, the
// product in 64 bits without overflow.
size_t ElementCount(const std::vector<int32_t>& shape) {
  // Starting from 1 makes an empty shape count as a single element.
  int64_t count = 1;
  for (int32_t d : shape) {
    CHECK_GE(d, 0) << "assign_value: negative extent in shape";
    // Tested by division before multiplying, since signed overflow is undefined behaviour. Four
    // extents of 65536 stop at the fourth: count is then 2^48, above the limit of 2^47 - 1. A zero
    // extent is let through first, which also avoids dividing by zero.
    CHECK(d == 0 || count <= std::numeric_limits<int64_t>::max() / d)
        << "assign_value: the element count of shape overflows";
    count *= d;
  }
  return static_cast<size_t>(count);
}

}  // namespace

bool AssignValueOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.shape = Attr<std::vector<int32_t>>(op_desc, "shape");
  param_.dtype = Attr<int32_t>(op_desc, "dtype");
  // A model normally carries values of one type, so each list is optional.
  OptionalAttr(op_desc, "fp32_values", &param_.fp32_values);
  OptionalAttr(op_desc, "int32_values", &param_.int32_values);
  OptionalAttr(op_desc, "int64_values", &param_.int64_values);
  OptionalAttr(op_desc, "bool_values", &param_.bool_values);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool AssignValueOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.Out);
  const size_t shape_num = ElementCount(param_.shape);
  const std::vector<int32_t>& int32_values = param_.int32_values;
  const std::vector<float>& fp32_values = param_.fp32_values;
  const std::vector<int64_t>& int64_values = param_.int64_values;
  const std::vector<int32_t>& bool_values = param_.bool_values;
  // One list of the right length is enough: shape {2, 3} needs a list of 6 values. For a shape
  // with a zero extent the count is 0, which an empty list matches.
  CHECK_OR_FALSE(shape_num == int32_values.size() || shape_num == fp32_values.size() ||
                 shape_num == int64_values.size() || shape_num == bool_values.size());
  return true;
}

bool AssignValueOpZent::InferShapeImpl() const {
  // Widens the 32-bit extents to the 64-bit ones that Resize is given.
  std::vector<int64_t> dims(param_.shape.begin(), param_.shape.end());
  param_.Out->Resize(dims);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(assign_value_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::AssignValueOpZent>("assign_value");
}

/*
 * Binds a list of tensors and infers the shape and precision of their concatenation. AttachImpl
 * fills param_ and the watched lists, which the other methods rely on. InferShapeImpl starts from
 * the first input's dims, adds up the extents along the axis and requires the others to match,
 * ending the process on a mismatch.
 */
#include "operators/concat_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ConcatOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // No input at all is reported by the shape check; a named variable the
  // scope lacks is fatal here.
  param_.x.clear();
  for (const std::string& name : op_desc.Input("X")) {
    param_.x.push_back(FindVariable(scope, name, kVarLabel)->GetMutable<TensorZent>());
    watched_inputs_.push_back(param_.x.back());
  }
  param_.output = BindOutput(op_desc, scope, "Out", "scope->FindVar(out)");
  param_.axis = Attr<int32_t>(op_desc, "axis");
  watched_outputs_.push_back(param_.output);
  param_.axis_tensor = BindOptionalInput(op_desc, scope, "AxisTensor");
  return true;
}

bool ConcatOpZent::InferType() {
  // front() of an empty list is undefined, so an operator without inputs stops here.
  CHECK(!param_.x.empty());
  param_.output->set_precision(param_.x.front()->precision());
  return true;
}

bool ConcatOpZent::CheckShape() const {
  CHECK_GE_OR_FALSE(param_.x.size(), 1UL);
  CHECK_OR_FALSE(param_.output);
  return true;
}

// A failed test of the shape inference: the two lines of a failed shape
// check, then the end of the process, since no kernel can join the inputs.
#define CONCAT_CHECK_OP(a, b, op, negated)              \
  do {                                                  \
    if (!((a)op(b))) {                                  \
      LOG(INFO) << #a " " #op " " #b " check failed!";  \
      LOG(INFO) << (a) << " " negated " " << (b);       \
      CHECK(a op b) << "concat cannot join its inputs"; \
    }                                                   \
  } while (0)

bool ConcatOpZent::InferShapeImpl() const {
  const size_t n = param_.x.size();
  // Must precede the front() calls below, which need at least one input.
  CONCAT_CHECK_OP(n, 0, >, "<=");

  const DDim& first = param_.x.front()->dims();
  const int rank = static_cast<int>(first.size());
  // A bound axis tensor wins over the attribute, and its value is read anew on each inference.
  int axis = param_.axis_tensor != nullptr ? ReadFirstInt32(param_.axis_tensor, "AxisTensor") : param_.axis;
  CHECK(axis >= -rank && axis < rank)
      << "concat axis " << axis << " is outside [" << -rank << ", " << rank << ")";
  // Counts a negative axis from the end: for rank 4, -1 becomes 3.
  if (axis < 0) axis += rank;

  // A copy, since the sum must not change the first input's dims. Inputs {2, 3, 4} and {2, 5, 4}
  // on axis 1 give {2, 8, 4}.
  DDim out_dims = first;
  for (size_t i = 1; i < n; ++i) {
    const DDim& input_dims_i = param_.x[i]->dims();
    CHECK_EQ(input_dims_i.size(), out_dims.size())
        << "concat input " << i << " of dims " << input_dims_i << " differs in rank from "
        << first;
    for (size_t j = 0; j < out_dims.size(); ++j) {
      if (static_cast<int>(j) == axis) {
        out_dims[axis] += input_dims_i[j];
      } else {
        CONCAT_CHECK_OP(out_dims[j], input_dims_i[j], ==, "!=");
      }
    }
  }
  // Two extents of -1 sum to -2, which is stored as -1 again.
  if (out_dims[axis] < 0) out_dims[axis] = -1;

  param_.output->Resize(out_dims);
  // When the output is the first input itself, it already holds this lod.
  if (param_.output != param_.x.front()) param_.output->set_lod(param_.x.front()->lod());
  return true;
}

#undef CONCAT_CHECK_OP

MORVIK_REGISTER_OPERATORS(concat_op) { RegisterOperator<ConcatOpZent>("concat"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

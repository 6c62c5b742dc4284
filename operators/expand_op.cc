/*
 * Multiplies each extent of X by a repeat count for "expand". The counts come from one of three
 * sources, tried in a fixed order, and their number is compared with the rank of X in the shape
 * check and again in shape inference. Out also takes its precision from X.
 */
#include "operators/expand_op.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// The ExpandTimes tensor wins, then the list of tensors, of which each gives its first value, then
// the attribute. The tensors are read anew on each call, so their data must be ready before shape
// inference runs.
std::vector<int> ExpandOpZent::ExpandTimes() const {
  if (param_.ExpandTimes != nullptr) return ReadAllInt32Values(param_.ExpandTimes, "ExpandTimes");
  if (!param_.expand_times_tensor.empty()) {
    std::vector<int> times;
    for (const TensorZent* t : param_.expand_times_tensor) {
      times.push_back(ReadFirstInt32(t, "expand_times_tensor"));
    }
    return times;
  }
  return param_.expand_times;
}

bool ExpandOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  const size_t x_dims_size = param_.X->dims().size();
  CHECK_LE(x_dims_size, 6) << "The rank of Input(X) must not be greater than 6.";
  // Follows the same precedence as ExpandTimes() but looks only at sizes, not values. A change to
  // the order of sources must be made in both places.
  size_t expand_size = param_.expand_times.size();
  if (param_.ExpandTimes != nullptr) {
    const int64_t numel = param_.ExpandTimes->numel();
    // A negative element count would turn into a huge size_t in the cast below.
    CHECK_GE(numel, 0) << "the tensor ExpandTimes has negative extents";
    expand_size = static_cast<size_t>(numel);
  } else if (!param_.expand_times_tensor.empty()) {
    expand_size = param_.expand_times_tensor.size();
  }
  CHECK_EQ(expand_size, x_dims_size)
      << "The number of expand_times size must be qual to the rank of Input(X).";
  return true;
}

bool ExpandOpZent::InferShapeImpl() const {
  const std::vector<int> times = ExpandTimes();
  DDim out_dims = param_.X->dims();
  // The counts come from tensors that may change after the shape check.
  CHECK_EQ(times.size(), out_dims.size())
      << "The number of expand_times size must be qual to the rank of Input(X).";
  for (size_t i = 0; i < times.size(); ++i) {
    // X {2, 3} with counts {2, 4} gives {4, 12}. The product is formed in 64 bits, and overflow
    // stops the run before a wrapped extent can reach Resize.
    int64_t extent = 0;
    CHECK(!__builtin_mul_overflow(out_dims[i], static_cast<int64_t>(times[i]), &extent))
        << "the expanded extent overflows";
    out_dims[i] = extent;
  }
  param_.Out->Resize(out_dims);
  return true;
}

bool ExpandOpZent::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

bool ExpandOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  // Optional lists bound through OpZent::GetMutableVar for its "No var found" message.
  const std::vector<std::string> expand_times = op_desc.Input("ExpandTimes");
  if (!expand_times.empty()) param_.ExpandTimes = GetMutableVar(scope, expand_times.front());
  // Emptied before filling, so that attaching again replaces the list and does not lengthen it.
  param_.expand_times_tensor.clear();
  for (const std::string& name : op_desc.Input("expand_times_tensor")) {
    param_.expand_times_tensor.push_back(GetMutableVar(scope, name));
  }
  // Read even when a tensor source is bound, so the attribute has to be present in the description
  // although it may go unused.
  param_.expand_times = Attr<std::vector<int>>(op_desc, "expand_times");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(expand_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ExpandOpZent>("expand");
}

/*
 * Validates the axis list of a flip and gives Out the dims and precision of X. AttachImpl looks up
 * both variables and stores the axes; InferShapeImpl then requires a list that is not empty, lies
 * within the rank and repeats no value. Axes are checked but never rewritten, so a negative axis
 * is still negative in param_ afterwards.
 */
#include "operators/flip_op.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool FlipOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool FlipOp::InferShapeImpl() const {
  const std::vector<int>& axes = param_.axis;
  const size_t flip_dims_size = axes.size();
  // An empty list is logged as a failed check and then stops the run: the
  // kernel would otherwise run on stale dims.
  if (flip_dims_size == 0) {
    LOG(INFO) << "flip_dims_size > 0 check failed!";
    LOG(INFO) << flip_dims_size << " <= 0";
    LOG(FATAL) << "flip has an empty axis list";
  }
  const DDim& x_dims = param_.X->dims();
  // Testing the smallest and largest axis covers all those between them. Both iterators can be
  // dereferenced only because an empty list has already stopped the run.
  const auto min_max_d = std::minmax_element(axes.begin(), axes.end());
  CHECK_LT(*min_max_d.first, static_cast<int32_t>(x_dims.size()))
      << "min(axes) should be less than the input tensor X's axes of FlipOp. But received min(axes) = "
      << *min_max_d.first << ",  X's axes = " << x_dims.size() << ", X's shape = [" << x_dims
      << "]";
  // The product is computed in size_t and wraps around; the cast to int32_t brings it back to the
  // negative rank. For rank 3 the bound is -3, so the accepted axes are -3 to 2.
  CHECK_GE(*min_max_d.first, static_cast<int32_t>(x_dims.size() * -1))
      << "min(axes) should be greater than the input tensor X's axes of FlipOp times -1. But "
         "received min(axes) = "
      << *min_max_d.first << ",  X's axes = " << x_dims.size() << ", X's shape = [" << x_dims
      << "]";
  CHECK_GE(*min_max_d.second, static_cast<int32_t>(x_dims.size() * -1))
      << "max(axes) should be greater than the input tensor X's axes of FlipOp times -1. But "
         "received max(axes) = "
      << *min_max_d.second << ",  X's axes = " << x_dims.size() << ", X's shape = [" << x_dims
      << "]";
  CHECK_LT(*min_max_d.second, static_cast<int32_t>(x_dims.size())) << "";
  // Values compared as written: -1 and rank - 1 count as two.
  const std::set<int> flip_dims(axes.begin(), axes.end());
  // The set drops repeats, so {0, 0} shrinks to one element against a list size of two and is
  // fatal.
  CHECK_EQ(flip_dims.size(), flip_dims_size)
      << "axes has duplicates, original flip axes size=" << flip_dims_size
      << ", but unique flip axes size=" << flip_dims.size() << ".";
  // Reversal changes the order of elements and no extent, so {2, 3} stays {2, 3}.
  param_.Out->Resize(x_dims);
  return true;
}

bool FlipOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

bool FlipOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Raw lookups: the messages name the variables "x_var" and "output_var".
  Variable* x_var = scope->FindVar(FirstInputName(op_desc, "X"));
  Variable* output_var = scope->FindVar(FirstOutputName(op_desc, "Out"));
  // FindVar's results are tested before either is dereferenced below.
  CHECK(x_var);
  CHECK(output_var);
  param_.X = &x_var->Get<TensorZent>();
  param_.Out = output_var->GetMutable<TensorZent>();
  param_.axis = Attr<std::vector<int32_t>>(op_desc, "axis");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(flip_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FlipOp>("flip");
}

/*
 * Binds the operands of the two-input element-wise operators and works out the broadcast shape of
 * their result. AttachImpl fills param_ through the shared binding function, and InferShapeImpl
 * hands the same tensors and axis to the shared shape function. Nine type names are registered on
 * one class, since binding and shape rules do not depend on the arithmetic.
 */
#include "operators/elementwise_ops.h"

#include <algorithm>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

void BindElementwiseOperands(const fbs::OpDescView& op_desc, Scope* scope,
                             ElementwiseParam* param) {
  param->X = BindInput(op_desc, scope, "X", kVarLabel);
  param->Y = BindInput(op_desc, scope, "Y", kVarLabel);
  param->Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param->axis = Attr<int32_t>(op_desc, "axis");
}

bool ElementwiseOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  BindElementwiseOperands(op_desc, scope, &param_);
  // The three numbers are required attributes once OptionalAttr returns true for "fuse_scale";
  // otherwise they are not read and param_ keeps what it held.
  if (OptionalAttr(op_desc, "fuse_scale", &param_.fuse_scale)) {
    param_.scale = Attr<float>(op_desc, "scale");
    param_.alpha = Attr<float>(op_desc, "alpha");
    param_.bias = Attr<float>(op_desc, "bias");
  }
  watched_inputs_.push_back(param_.X);
  watched_inputs_.push_back(param_.Y);
  watched_outputs_.push_back(param_.Out);
  return true;
}

bool ElementwiseOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

void InferElementwiseOutput(const TensorZent* x_tensor, const TensorZent* y_tensor, int32_t axis,
                            TensorZent* out_tensor) {
  const std::vector<int64_t>& x = x_tensor->dims().data();
  const std::vector<int64_t>& y = y_tensor->dims().data();
  // Equal shapes need no placement, so axis is neither used nor validated on this path.
  if (x == y) {
    out_tensor->Resize(x_tensor->dims());
  } else {
    const int64_t rx = static_cast<int64_t>(x.size());
    const int64_t ry = static_cast<int64_t>(y.size());
    const int64_t max_rank = std::max(rx, ry);
    const int64_t min_rank = std::min(rx, ry);
    // The smaller operand is placed at dimensions [axis, axis + min_rank) of
    // the larger.
    CHECK(axis == -1 || (axis >= 0 && axis + min_rank <= max_rank))
        << "axis " << axis << " does not fit a rank " << min_rank << " operand into rank "
        << max_rank;
    // With X {2, 3, 4, 5} and Y {3}, axis 1 expands Y to {1, 3, 1, 1}. With Y {5}, axis -1 gives a
    // = 4 - 1 = 3 and Y becomes {1, 1, 1, 5}.
    const int64_t a = axis == -1 ? max_rank - min_rank : axis;
    std::vector<int64_t> xe(max_rank, 1);
    std::vector<int64_t> ye(max_rank, 1);
    // Equal ranks take the else branch. The check above then admits only axis -1 or 0, so a is 0
    // and the copy covers the whole of xe.
    if (rx > ry) {
      xe = x;
      std::copy(y.begin(), y.end(), ye.begin() + a);
    } else {
      ye = y;
      std::copy(x.begin(), x.end(), xe.begin() + a);
    }
    // Built in a vector of its own because out_tensor may be one of the operands, whose dims are
    // still being read in the loop.
    std::vector<int64_t> out(max_rank);
    for (int64_t i = 0; i < max_rank; ++i) {
      // Tested before the case of extent 1, so an unknown extent paired with 8 yields 1 and not 8.
      if (xe[i] == -1 || ye[i] == -1) {
        out[i] = 1;
      } else if (xe[i] == 1 || ye[i] == 1) {
        out[i] = xe[i] == 1 ? ye[i] : xe[i];
      } else {
        out[i] = std::max(xe[i], ye[i]);
      }
    }
    out_tensor->Resize(DDim(out));
  }
  if (out_tensor != x_tensor) out_tensor->set_lod(x_tensor->lod());
}

bool ElementwiseOp::InferShapeImpl() const {
  InferElementwiseOutput(param_.X, param_.Y, param_.axis, param_.Out);
  return true;
}

MORVIK_REGISTER_OPERATORS(elementwise_ops) {
  for (const char* type :
       {"elementwise_sub", "elementwise_add", "elementwise_mul", "elementwise_max",
        "elementwise_min", "elementwise_div", "elementwise_floordiv", "elementwise_mod",
        "elementwise_pow"}) {
    RegisterOperator<ElementwiseOp>(type);
  }
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

#include "operators/elementwise_ops.h"

#include <algorithm>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ElementwiseOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Y = BindInput(op_desc, scope, "Y", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.axis = Attr<int32_t>(op_desc, "axis");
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

bool ElementwiseOp::InferShapeImpl() const {
  const std::vector<int64_t>& x = param_.X->dims().data();
  const std::vector<int64_t>& y = param_.Y->dims().data();
  if (x == y) {
    param_.Out->Resize(param_.X->dims());
  } else {
    const int64_t rx = static_cast<int64_t>(x.size());
    const int64_t ry = static_cast<int64_t>(y.size());
    const int64_t max_rank = std::max(rx, ry);
    const int64_t min_rank = std::min(rx, ry);
    // The smaller operand is placed at dimensions [axis, axis + min_rank) of
    // the larger.
    const int64_t axis = param_.axis;
    CHECK(axis == -1 || (axis >= 0 && axis + min_rank <= max_rank))
        << "axis " << axis << " does not fit a rank " << min_rank << " operand into rank "
        << max_rank;
    const int64_t a = axis == -1 ? max_rank - min_rank : axis;
    std::vector<int64_t> xe(max_rank, 1);
    std::vector<int64_t> ye(max_rank, 1);
    if (rx > ry) {
      xe = x;
      std::copy(y.begin(), y.end(), ye.begin() + a);
    } else {
      ye = y;
      std::copy(x.begin(), x.end(), xe.begin() + a);
    }
    std::vector<int64_t> out(max_rank);
    for (int64_t i = 0; i < max_rank; ++i) {
      out[i] = (xe[i] == -1 || ye[i] == -1) ? 1 : std::max(xe[i], ye[i]);
    }
    param_.Out->Resize(DDim(out));
  }
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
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

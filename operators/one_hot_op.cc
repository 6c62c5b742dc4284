/*
 * Binds the indices and the source of the depth, then replaces the last extent of X by the depth
 * to shape Out. AttachImpl insists on at least one depth source, and InferShapeImpl takes its
 * value from param_.depth.
 */
#include "operators/one_hot_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool OneHotOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  const bool has_depth = OptionalAttr(op_desc, "depth", &param_.depth);
  param_.depth_tensor = BindOptionalInput(op_desc, scope, "depth_tensor");
  // Either source is enough and both may be present; with neither, attaching aborts and names the
  // operator type.
  CHECK(has_depth || param_.depth_tensor != nullptr)
      << op_type() << " needs a \"depth\" attribute or a \"depth_tensor\" input";
  OptionalAttr(op_desc, "allow_out_of_range", &param_.allow_out_of_range);
  param_.dtype = Attr<int32_t>(op_desc, "dtype");
  return true;
}

bool OneHotOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool OneHotOp::InferShapeImpl() const {
  std::vector<int64_t> out_dims = param_.X->dims().Vectorize();
  // X {4,1} with depth 10 gives {4,10}. A plain list {4} is refused by this check, and {4,3} by
  // the next.
  CHECK_GE(out_dims.size(), 2) << "";
  // The kernel writes one row per element of X.
  CHECK_EQ(out_dims.back(), 1) << "one_hot needs an X whose last extent is 1, not "
                               << param_.X->dims();
  out_dims.back() = param_.depth;
  param_.Out->Resize(DDim(out_dims));
  // The rows keep X's LoD; an Out that is X already has it.
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(one_hot_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::OneHotOp>("one_hot");
}

/*
 * Works out the broadcast shape for "expand_v2" from a target list that may come from tensors or
 * an attribute. Shape inference aligns X with the target on the right, fills in the extents the
 * target leaves open, and checks the result before resizing Out.
 */
#include "operators/expand_v2_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/target_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ExpandV2OpZent::CheckShape() const {
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool ExpandV2OpZent::InferShapeImpl() const {
  const std::vector<int> target = ReadTargetList(param_.Shape, param_.expand_shapes_tensor,
                                                 param_.shape, "Shape", "expand_shapes_tensor");
  std::vector<int64_t> expand_shape(target.begin(), target.end());
  std::vector<int64_t> x_shape = param_.X->dims().data();
  CHECK_GE(expand_shape.size(), x_shape.size());
  // Leading ones bring X to the rank of the target: X {3, 1} against {2, -1, 4} becomes {1, 3, 1}.
  // The check above keeps the insert count from wrapping below zero.
  x_shape.insert(x_shape.begin(), expand_shape.size() - x_shape.size(), 1);
  int64_t count = 1;
  for (size_t i = 0; i < expand_shape.size(); ++i) {
    // -1 keeps the extent of X, so the example ends as {2, 3, 4}. The replacement must come before
    // the comparison, which would otherwise reject -1 against 3.
    if (expand_shape[i] == -1) expand_shape[i] = x_shape[i];
    CHECK_GE(expand_shape[i], x_shape[i]);
    // The running product serves only to catch an element count that does not fit in 64 bits; its
    // value is not used afterwards.
    CHECK(!__builtin_mul_overflow(count, expand_shape[i], &count))
        << "the expanded shape of expand_v2 has too many elements";
  }
  param_.Out->Resize(expand_shape);
  return true;
}

bool ExpandV2OpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  // The optional inputs bind through OpZent::GetMutableVar for its "No var
  // found" message.
  const std::vector<std::string> shape = op_desc.Input("Shape");
  if (!shape.empty()) param_.Shape = GetMutableVar(scope, shape.front());
  param_.expand_shapes_tensor.clear();
  for (const std::string& name : op_desc.Input("expand_shapes_tensor")) {
    param_.expand_shapes_tensor.push_back(GetMutableVar(scope, name));
  }
  param_.shape = Attr<std::vector<int>>(op_desc, "shape");
  return true;
}

MORVIK_REGISTER_OPERATORS(expand_v2_op) { RegisterOperator<ExpandV2OpZent>("expand_v2"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

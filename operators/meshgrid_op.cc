/*
 * Collects a variable number of input and output tensors, insists that the two lists pair up, and
 * gives every output the same shape. AttachImpl rebuilds both lists in the order of the
 * description, and that input order fixes the order of the grid's axes.
 */
#include "operators/meshgrid_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool MeshgridOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Empty lists bind empty; CheckShape reports them.
  param_.X.clear();
  for (const std::string& name : op_desc.Input("X")) {
    param_.X.push_back(FindVariable(scope, name, kVarLabel)->GetMutable<TensorZent>());
  }
  // Cleared for the same reason as X: attaching again must replace the list, not lengthen it.
  param_.Out.clear();
  for (const std::string& name : op_desc.Output("Out")) {
    param_.Out.push_back(FindVariable(scope, name, kVarLabel)->GetMutable<TensorZent>());
  }
  return true;
}

bool MeshgridOpZent::CheckShape() const {
  const int32_t x_size = static_cast<int32_t>(param_.X.size());
  const int32_t out_size = static_cast<int32_t>(param_.Out.size());
  // These checks abort with a message instead of reporting failure through the return value.
  CHECK_GE(x_size, 1) << "Input(X) should not be empty.";
  CHECK_GE(out_size, 1) << "Output(Out) should not be empty.";
  CHECK_LE(x_size, 6) << "The rank of Input(X) must not be greater than 6.";
  // The kernel writes one grid per input into the output list.
  CHECK_EQ(out_size, x_size) << "Output(Out) should hold one grid per input.";
  return true;
}

bool MeshgridOpZent::InferShapeImpl() const {
  std::vector<int64_t> shape;
  for (const TensorZent* x : param_.X) {
    // Inputs {3}, {4} and a scalar give {3,4,1}; testing the rank first keeps dims()[0] from being
    // read on a scalar.
    shape.push_back(x->dims().size() == 0 ? 1 : x->dims()[0]);
  }
  for (TensorZent* out : param_.Out) out->Resize(shape);
  return true;
}

MORVIK_REGISTER_OPERATORS(meshgrid_op) { RegisterOperator<MeshgridOpZent>("meshgrid"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

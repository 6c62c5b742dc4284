/*
 * Binds a padded batch X, its Length and Out, and checks that the two inputs agree. No output
 * shape is set here, since the number of rows left after unpadding depends on the values in
 * Length, not on its shape.
 */
#include "operators/sequence_unpad_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceUnpadOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Length = BindInput(op_desc, scope, "Length", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool SequenceUnpadOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Length);
  CHECK_OR_FALSE(param_.Out);
  const DDim& x_dims = param_.X->dims();
  const DDim& len_dims = param_.Length->dims();
  CHECK(x_dims.size() >= 2) << "Rank of X can't be less than 2";
  CHECK(len_dims.size() == 1) << "Rank of Length should be 1";
  // There is one length per padded sequence, so X [3, 8, 16] needs Length [3]. The rank checks
  // above make both index 0 reads valid.
  CHECK(x_dims[0] == len_dims[0]) << "X and Length should have the same 1st dim";
  return true;
}

// The kernel sizes Out from Length.
bool SequenceUnpadOp::InferShapeImpl() const { return true; }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_unpad_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceUnpadOp>("sequence_unpad");
}

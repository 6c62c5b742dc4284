#include "operators/calib_inplace_op.h"

#include "operators/calib_op.h"

namespace morvik {
namespace zent {
namespace operators {

bool CalibInplaceOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // "Out" must name a variable although the output is the input.
  AttachCalibParam(op_desc, scope, true, true, "CalibInplaceOp", &param_);
  return true;
}

bool CalibInplaceOpZent::AttachImpl(const OpDescAPI& op_desc, Scope* scope) {
  AttachCalibParam(op_desc, scope, false, true, "CalibInplaceOp", &param_);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(calib_inplace_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CalibInplaceOpZent>("calib_inplace");
}

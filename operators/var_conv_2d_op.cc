#include "operators/var_conv_2d_op.h"

#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool VarConv2dOp::CheckShape() const { return true; }

bool VarConv2dOp::InferShapeImpl() const { return true; }

bool VarConv2dOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  if (ListsInput(op_desc, "ROW")) {
    param_.ROW = BindInput(op_desc, scope, "ROW");
    CHECK(param_.ROW) << "Input(ROW) of VarConv2dOP should not be null.";
  }
  if (ListsInput(op_desc, "COLUMN")) {
    param_.COLUMN = BindInput(op_desc, scope, "COLUMN");
    CHECK(param_.COLUMN) << "Input(COLUMN) of VarConv2dOP should not be null.";
  }
  param_.W = BindInput(op_desc, scope, "W");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.Col = BindOutput(op_desc, scope, "Col");
  CHECK(param_.X) << "X(Input) of VarConv2dOP should not be null.";
  CHECK(param_.W) << "W(Input) of VarConv2dOP should not be null.";
  CHECK(param_.Out) << "Out(Output) of VarConv2dOP should not be null.";
  CHECK(param_.Col) << "Col(Output) of VarConv2dOP should not be null.";
  param_.output_channel = Attr<int32_t>(op_desc, "OutputChannel");
  param_.input_channel = Attr<int32_t>(op_desc, "InputChannel");
  param_.kernel_h = Attr<int32_t>(op_desc, "KernelH");
  param_.kernel_w = Attr<int32_t>(op_desc, "KernelW");
  param_.stride_h = Attr<int32_t>(op_desc, "StrideH");
  param_.stride_w = Attr<int32_t>(op_desc, "StrideW");
  OptionalAttr(op_desc, "fuse_relu", &param_.fuse_relu);
  return true;
}

MORVIK_REGISTER_OPERATORS(var_conv_2d_op) { RegisterOperator<VarConv2dOp>("var_conv_2d"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

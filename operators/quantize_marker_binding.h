// The arguments the fake quantise-dequantise markers share: "X", "Out" and
// "OutScale", each variable required.
#pragma once

#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

template <typename P>
void BindQuantDequantArgs(const fbs::OpDescView& op_desc, const Scope* scope, P* param) {
  param->x = BindInput(op_desc, scope, "X", kVarLabel);
  param->out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param->out_scale = BindOutput(op_desc, scope, "OutScale", kVarLabel);
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

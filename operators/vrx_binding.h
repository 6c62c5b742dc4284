// The binding pattern of the accelerator's fused operators ("__vrx__"
// types), shared by all of their units.
//
// An argument that must exist is looked up first; a missing variable is
// fatal with the family's text (for an output "op_desc.Output("):
//   Check failed: scope->FindVar(op_desc.Input("Filter").front()):
//   param_.filter = VrxWritable(op_desc, scope, ArgSide::kInput, "Filter");
//   param_.input = VrxReadOnly(op_desc, scope, "Input");
// An optional argument is bound when the description has the parameter,
// lists a name and a scope holds the variable; otherwise it stays null
// without a message:
//   param_.bias = VrxOptional(op_desc, scope, ArgSide::kInput, "Bias");
// A list argument binds every listed name, each of which must exist:
//   param_.filter = VrxReadOnlyList(op_desc, scope, "Filter");
// Paddings given once per spatial dimension are widened to begin and end
// pairs, and a scale attribute read because a flag asks must hold a value:
//   *param_.paddings = VrxWidenPaddings(paddings, param_.strides.size());
//   param_.input_scale = VrxFirstScale(op_desc, "Input0_scale");
// An argument that lists no name is fatal through FirstArgName
// (operators/op_binding.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/scope.h"
#include "core/tensor.h"
#include "model_parser/flatbuffers/op_desc.h"
#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

// The variable of the argument's first name; fatal when no scope holds it.
// `desc_text` is the name the message gives the description ("op_desc";
// one operator spells it "opdesc").
Variable* VrxMustExist(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                       const std::string& param, const char* desc_text = "op_desc");

// VrxMustExist, then the variable's tensor, writable.
TensorZent* VrxWritable(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                        const std::string& param, const char* desc_text = "op_desc");
// VrxMustExist, then the variable's value read as a tensor (fatal when it
// holds nothing or another type).
const TensorZent* VrxReadOnly(const fbs::OpDescView& op_desc, const Scope* scope,
                              const std::string& param, const char* desc_text = "op_desc");

// Null unless the description has the parameter (among its argument
// names), lists a name for it and a scope holds the variable.
TensorZent* VrxOptional(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                        const std::string& param);
// The same, read-only.
const TensorZent* VrxOptionalReadOnly(const fbs::OpDescView& op_desc, const Scope* scope,
                                      ArgSide side, const std::string& param);

// One tensor per listed name, in order; every name must be held by a
// scope ("Check failed: var: No var found for <name>"). The argument
// itself may list no name.
std::vector<const TensorZent*> VrxReadOnlyList(const fbs::OpDescView& op_desc,
                                               const Scope* scope, const std::string& param);
std::vector<TensorZent*> VrxWritableList(const fbs::OpDescView& op_desc, const Scope* scope,
                                         ArgSide side, const std::string& param);

// A list of one padding per spatial dimension [a, b] becomes [a, a, b, b];
// a list of two per dimension is kept; any other count is fatal.
std::vector<int32_t> VrxWidenPaddings(const std::vector<int32_t>& paddings, size_t spatial);

// The first value of a float-list scale attribute; fatal when the
// attribute is absent or holds no value.
float VrxFirstScale(const fbs::OpDescView& op_desc, const std::string& name);
// The whole float list of a scale attribute; fatal when it is absent.
std::vector<float> VrxScales(const fbs::OpDescView& op_desc, const std::string& name);

// "Input", "Filter", "Output" and "OutputMax", tested for existence in
// that order and then bound writable.
struct VrxInputsAndOutputs {
  TensorZent* input;
  TensorZent* filter;
  TensorZent* output;
  TensorZent* output_max;
};
VrxInputsAndOutputs VrxBindInputFilterOutputs(const fbs::OpDescView& op_desc,
                                              const Scope* scope);

// Whether the bool attribute is present and true.
bool VrxFlag(const fbs::OpDescView& op_desc, const std::string& name);

}  // namespace operators
}  // namespace zent
}  // namespace morvik

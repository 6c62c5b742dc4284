// Binding an operator's description to the scope and to its parameter
// record, for the AttachImpl bodies of every operator unit.
//
// Required arguments bind through the first variable name of their list; a
// parameter the description does not list, or lists with no name, is fatal
// with the operator's type:
//   Check failed: !op_desc.Input("X").empty(): softmax lists no variable for X
// A tensor is then looked up in one of three forms:
//   (a) param_.x = BindInput(op_desc, scope, "X");          // null if absent
//   (b) param_.x = BindInput(op_desc, scope, "X", "scope->FindVar(x)");
//   (c) param_.x = BindInput(op_desc, scope, "X", kVarLabel);
// With a label an absent variable is fatal, naming it:
//   Check failed: scope->FindVar(x): No var found for img
// (form (c) gives the text of OpZent::GetVar, "Check failed: var: ...").
// Form (a) leaves the report to the family's own pointer checks:
//   CHECK(param_.x);                                   // fatal at attach
//   CHECK_OR_FALSE(param_.x);                          // soft, in CheckShape
//
// Optional inputs and attributes, and the int8 block:
//   param_.bias = BindOptionalInput(op_desc, scope, "Bias");   // or null
//   param_.axis = Attr<int32_t>(op_desc, "axis");              // required
//   OptionalAttr(op_desc, "data_format", &param_.data_format); // if present
//   ReadInt8Block(op_desc, {"Input0_scale", "Filter0_scale", "Output0_scale"},
//                 &param_);
//
// The kernel's copy is the record itself, copied into the kernel's holder:
//   void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/scope.h"
#include "core/tensor.h"
#include "core/variable.h"
#include "model_parser/flatbuffers/op_desc.h"
#include "model_parser/flatbuffers/vector_view.h"

namespace morvik {
namespace zent {
namespace operators {

struct Int8ParamBase;

// Which list of the description an argument belongs to.
enum class ArgSide { kInput, kOutput };

// The label that makes a lookup fail as OpZent::GetVar does.
constexpr char kVarLabel[] = "var";

// The first variable name of a required argument; fatal when the argument
// is absent or lists no name.
std::string FirstArgName(const fbs::OpDescView& op_desc, ArgSide side, const std::string& param);
inline std::string FirstInputName(const fbs::OpDescView& op_desc, const std::string& param) {
  return FirstArgName(op_desc, ArgSide::kInput, param);
}
inline std::string FirstOutputName(const fbs::OpDescView& op_desc, const std::string& param) {
  return FirstArgName(op_desc, ArgSide::kOutput, param);
}

// The variable of `name` in the scope or its ancestors. With a label an
// absent variable is fatal, "Check failed: <label>: No var found for
// <name>"; without one the result is null.
Variable* FindVariable(const Scope* scope, const std::string& name, const char* label = nullptr);

// The shared binding step: the variable of a required argument's first
// name (FirstArgName, then FindVariable).
Variable* BindVariable(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                       const std::string& param, const char* label = nullptr);

// The tensor of a required argument (BindVariable, then the variable's
// tensor; a variable holding something else is fatal).
TensorZent* BindInput(const fbs::OpDescView& op_desc, const Scope* scope,
                      const std::string& param, const char* label = nullptr);
TensorZent* BindOutput(const fbs::OpDescView& op_desc, const Scope* scope,
                       const std::string& param, const char* label = nullptr);

// The tensors of every name of a required list argument (concat's "X",
// split's "Out"), each looked up as BindVariable does.
std::vector<TensorZent*> BindInputList(const fbs::OpDescView& op_desc, const Scope* scope,
                                       const std::string& param, const char* label = nullptr);
std::vector<TensorZent*> BindOutputList(const fbs::OpDescView& op_desc, const Scope* scope,
                                        const std::string& param,
                                        const char* label = nullptr);

// An optional input: its tensor when the description lists the parameter
// with at least one name and the scope has the first; null otherwise.
TensorZent* BindOptionalInput(const fbs::OpDescView& op_desc, const Scope* scope,
                              const std::string& param);
// An optional output: the same over the outputs.
TensorZent* BindOptionalOutput(const fbs::OpDescView& op_desc, const Scope* scope,
                               const std::string& param);

// A required attribute, copied out of the model (lists into std::vector);
// an absent attribute is fatal in GetAttr.
template <typename T>
T Attr(const fbs::OpDescView& op_desc, const std::string& name) {
  if constexpr (std::is_arithmetic<T>::value || std::is_same<T, std::string>::value) {
    return op_desc.GetAttr<T>(name);
  } else {
    return static_cast<T>(op_desc.GetAttr<T>(name));
  }
}

// An optional attribute: read into *field when present, which is returned;
// otherwise *field keeps its value.
template <typename T>
bool OptionalAttr(const fbs::OpDescView& op_desc, const std::string& name, T* field) {
  if (!op_desc.ContainsAttr(name)) return false;
  *field = Attr<T>(op_desc, name);
  return true;
}

// Names of a family's three scale attributes ("Input0_scale", ...); an
// empty name is a scale the family does not have.
struct Int8ScaleNames {
  std::string input;
  std::string weight;
  std::string output;
};

// The int8 block: with "enable_int8" present, its value and then every
// scale attribute present (input and output take the first value, weight
// all of them); with it absent nothing is read. A scale attribute without
// values is fatal.
void ReadInt8Block(const fbs::OpDescView& op_desc, const Int8ScaleNames& names,
                   Int8ParamBase* param);

}  // namespace operators
}  // namespace zent
}  // namespace morvik

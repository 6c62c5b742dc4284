/*
 * Turns the argument names of an operator description into variables and tensors of a scope, and
 * reads the int8 attributes into a parameter record. A required argument passes from FirstArgName
 * through FindVariable to TensorOf, while BindList does the same lookup for every name of a list
 * argument. The optional forms replace the fatal empty-list check with a null result. No state is
 * kept between calls.
 */
#include "operators/op_binding.h"

#include <algorithm>

#include "core/op_zent.h"
#include "operators/params/int8_block.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

std::vector<std::string> ArgNames(const fbs::OpDescView& op_desc, ArgSide side,
                                  const std::string& param) {
  return side == ArgSide::kInput ? op_desc.Input(param) : op_desc.Output(param);
}

const char* SideText(ArgSide side) { return side == ArgSide::kInput ? "Input" : "Output"; }

std::vector<std::string> RequiredArgNames(const fbs::OpDescView& op_desc, ArgSide side,
                                          const std::string& param) {
  std::vector<std::string> names = ArgNames(op_desc, side, param);
  // Stopping here on an empty list is what lets FirstArgName call front() without a check of its
  // own.
  if (names.empty()) {
    LOG(FATAL) << "Check failed: !op_desc." << SideText(side) << "(\"" << param
               << "\").empty(): " << op_desc.Type() << " lists no variable for " << param;
  }
  return names;
}

// Null passes through, so a lookup without a label reaches the caller as a null tensor instead of
// a dereference.
TensorZent* TensorOf(Variable* var) {
  return var == nullptr ? nullptr : var->GetMutable<TensorZent>();
}

std::vector<TensorZent*> BindList(const fbs::OpDescView& op_desc, const Scope* scope,
                                  ArgSide side, const std::string& param, const char* label) {
  std::vector<TensorZent*> tensors;
  for (const std::string& name : RequiredArgNames(op_desc, side, param)) {
    // The result keeps one entry per name, in order. Without a label an absent variable still
    // takes its place: names {a, b, c} with b absent give {a, null, c}.
    tensors.push_back(TensorOf(FindVariable(scope, name, label)));
  }
  return tensors;
}

float FirstScale(const std::vector<float>& scales, const std::string& name) {
  // Must come before front(), which is undefined on an empty vector.
  CHECK(!scales.empty()) << "the scale attribute " << name << " holds no value";
  return scales.front();
}

// An output bound through one name writes that variable only, while the
// program's checks count every name it lists as written: more names than one
// would be variables nothing writes (a loop whose condition is one of them
// never ends).
void CheckOneOutputName(const fbs::OpDescView& op_desc, const std::vector<std::string>& names,
                        const std::string& param) {
  // Zero names pass, since both callers deal with an empty list before they get here.
  CHECK(names.size() <= 1) << op_desc.Type() << " lists " << names.size()
                           << " variables for its one output " << param;
}

}  // namespace

std::string FirstArgName(const fbs::OpDescView& op_desc, ArgSide side, const std::string& param) {
  const std::vector<std::string> names = RequiredArgNames(op_desc, side, param);
  // Only outputs are held to one name; an input listing several binds the first and ignores the
  // rest.
  if (side == ArgSide::kOutput) CheckOneOutputName(op_desc, names, param);
  return names.front();
}

Variable* FindVariable(const Scope* scope, const std::string& name, const char* label) {
  CHECK(scope != nullptr);
  Variable* var = scope->FindVar(name);
  // The label decides the outcome: null hands the absent variable back as null, any other text
  // makes it fatal.
  if (var == nullptr && label != nullptr) {
    LOG(FATAL) << "Check failed: " << label << ": No var found for " << name;
  }
  return var;
}

Variable* BindVariable(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                       const std::string& param, const char* label) {
  return FindVariable(scope, FirstArgName(op_desc, side, param), label);
}

TensorZent* BindInput(const fbs::OpDescView& op_desc, const Scope* scope,
                      const std::string& param, const char* label) {
  return TensorOf(BindVariable(op_desc, scope, ArgSide::kInput, param, label));
}

TensorZent* BindOutput(const fbs::OpDescView& op_desc, const Scope* scope,
                       const std::string& param, const char* label) {
  return TensorOf(BindVariable(op_desc, scope, ArgSide::kOutput, param, label));
}

std::vector<TensorZent*> BindInputList(const fbs::OpDescView& op_desc, const Scope* scope,
                                       const std::string& param, const char* label) {
  return BindList(op_desc, scope, ArgSide::kInput, param, label);
}

std::vector<TensorZent*> BindOutputList(const fbs::OpDescView& op_desc, const Scope* scope,
                                        const std::string& param, const char* label) {
  return BindList(op_desc, scope, ArgSide::kOutput, param, label);
}

// Looks at the description only, so true does not promise that the scope has the variable.
bool ListsInput(const fbs::OpDescView& op_desc, const std::string& param) {
  return op_desc.ContainsInput(param) && !op_desc.Input(param).empty();
}

TensorZent* BindOptionalInput(const fbs::OpDescView& op_desc, const Scope* scope,
                              const std::string& param) {
  const std::vector<std::string> params = op_desc.InputArgumentNames();
  if (std::find(params.begin(), params.end(), param) == params.end()) return nullptr;
  const std::vector<std::string> names = op_desc.Input(param);
  if (names.empty()) return nullptr;
  // The parameter's name serves as the label, so a listed name with no variable in the scope is
  // fatal here.
  return TensorOf(FindVariable(scope, names.front(), param.c_str()));
}

TensorZent* BindOptionalOutput(const fbs::OpDescView& op_desc, const Scope* scope,
                               const std::string& param) {
  const std::vector<std::string> names = op_desc.Output(param);
  if (names.empty()) return nullptr;
  // Being optional does not lift the one-name rule: two names are fatal, none gives null.
  CheckOneOutputName(op_desc, names, param);
  // No label is passed, so a listed output absent from the scope gives null.
  return TensorOf(FindVariable(scope, names.front()));
}

void ReadInt8Block(const fbs::OpDescView& op_desc, const Int8ScaleNames& names,
                   Int8ParamBase* param) {
  // Returning here leaves every field of the record as it was, the scales included.
  if (!op_desc.ContainsAttr("enable_int8")) return;
  // Only the attribute's presence matters for what follows: a stored false still lets the scales
  // be read.
  param->enable_int8 = op_desc.GetAttr<bool>("enable_int8");
  const OpInfo info(op_desc);
  // The empty-name test comes first, so a family without this scale makes no query and input_scale
  // keeps its earlier value.
  if (!names.input.empty() && info.HasInputScale(names.input, true)) {
    param->input_scale = FirstScale(info.GetInputScale(names.input, true), names.input);
  }
  if (!names.weight.empty() && info.HasInputScale(names.weight, true)) {
    // The whole list is kept, for per-channel scales, whereas input and output keep one value:
    // {0.5, 0.25} gives 0.5 there.
    param->weight_scale = info.GetInputScale(names.weight, true);
  }
  if (!names.output.empty() && info.HasOutputScale(names.output, true)) {
    param->output_scale = FirstScale(info.GetOutputScale(names.output, true), names.output);
  }
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

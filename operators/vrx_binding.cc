#include "operators/vrx_binding.h"

#include <algorithm>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

bool HasParameter(const fbs::OpDescView& op_desc, ArgSide side, const std::string& param) {
  const std::vector<std::string> params =
      side == ArgSide::kInput ? op_desc.InputArgumentNames() : op_desc.OutputArgumentNames();
  return std::find(params.begin(), params.end(), param) != params.end();
}

Variable* OptionalVariable(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                           const std::string& param) {
  if (!HasParameter(op_desc, side, param)) return nullptr;
  const std::vector<std::string> names =
      side == ArgSide::kInput ? op_desc.Input(param) : op_desc.Output(param);
  if (names.empty()) return nullptr;
  return FindVariable(scope, names.front());
}

}  // namespace

Variable* VrxMustExist(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                       const std::string& param, const char* desc_text) {
  Variable* var = FindVariable(scope, FirstArgName(op_desc, side, param));
  if (var == nullptr) {
    LOG(FATAL) << "Check failed: scope->FindVar(" << desc_text << "."
               << (side == ArgSide::kInput ? "Input" : "Output") << "(\"" << param
               << "\").front()): ";
  }
  return var;
}

TensorZent* VrxWritable(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                        const std::string& param, const char* desc_text) {
  return VrxMustExist(op_desc, scope, side, param, desc_text)->GetMutable<TensorZent>();
}

const TensorZent* VrxReadOnly(const fbs::OpDescView& op_desc, const Scope* scope,
                              const std::string& param, const char* desc_text) {
  return &VrxMustExist(op_desc, scope, ArgSide::kInput, param, desc_text)->Get<TensorZent>();
}

TensorZent* VrxOptional(const fbs::OpDescView& op_desc, const Scope* scope, ArgSide side,
                        const std::string& param) {
  Variable* var = OptionalVariable(op_desc, scope, side, param);
  return var == nullptr ? nullptr : var->GetMutable<TensorZent>();
}

const TensorZent* VrxOptionalReadOnly(const fbs::OpDescView& op_desc, const Scope* scope,
                                      ArgSide side, const std::string& param) {
  Variable* var = OptionalVariable(op_desc, scope, side, param);
  return var == nullptr ? nullptr : &var->Get<TensorZent>();
}

std::vector<const TensorZent*> VrxReadOnlyList(const fbs::OpDescView& op_desc,
                                               const Scope* scope, const std::string& param) {
  std::vector<const TensorZent*> tensors;
  for (const std::string& name : op_desc.Input(param)) {
    tensors.push_back(&FindVariable(scope, name, kVarLabel)->Get<TensorZent>());
  }
  return tensors;
}

std::vector<TensorZent*> VrxWritableList(const fbs::OpDescView& op_desc, const Scope* scope,
                                         ArgSide side, const std::string& param) {
  std::vector<TensorZent*> tensors;
  const std::vector<std::string> names =
      side == ArgSide::kInput ? op_desc.Input(param) : op_desc.Output(param);
  for (const std::string& name : names) {
    tensors.push_back(FindVariable(scope, name, kVarLabel)->GetMutable<TensorZent>());
  }
  return tensors;
}

std::vector<int32_t> VrxWidenPaddings(const std::vector<int32_t>& paddings, size_t spatial) {
  if (paddings.size() == 2 * spatial) return paddings;
  if (paddings.size() != spatial) {
    LOG(FATAL) << "Paddings size should be the same or twice as the input size.";
  }
  std::vector<int32_t> widened;
  for (int32_t p : paddings) {
    widened.push_back(p);
    widened.push_back(p);
  }
  return widened;
}

std::vector<float> VrxScales(const fbs::OpDescView& op_desc, const std::string& name) {
  CHECK(op_desc.ContainsAttr(name)) << "the scale attribute " << name << " is missing";
  return Attr<std::vector<float>>(op_desc, name);
}

float VrxFirstScale(const fbs::OpDescView& op_desc, const std::string& name) {
  const std::vector<float> scales = VrxScales(op_desc, name);
  CHECK(!scales.empty()) << "the scale attribute " << name << " holds no value";
  return scales.front();
}

VrxInputsAndOutputs VrxBindInputFilterOutputs(const fbs::OpDescView& op_desc,
                                              const Scope* scope) {
  for (const char* name : {"Input", "Filter"}) VrxMustExist(op_desc, scope, ArgSide::kInput, name);
  for (const char* name : {"Output", "OutputMax"}) {
    VrxMustExist(op_desc, scope, ArgSide::kOutput, name);
  }
  return {VrxWritable(op_desc, scope, ArgSide::kInput, "Input"),
          VrxWritable(op_desc, scope, ArgSide::kInput, "Filter"),
          VrxWritable(op_desc, scope, ArgSide::kOutput, "Output"),
          VrxWritable(op_desc, scope, ArgSide::kOutput, "OutputMax")};
}

bool VrxFlag(const fbs::OpDescView& op_desc, const std::string& name) {
  return op_desc.ContainsAttr(name) && op_desc.GetAttr<bool>(name);
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

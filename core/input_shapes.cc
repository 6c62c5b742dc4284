/*
 * Detects whether the shapes an operator reads have changed since they were last recorded. Watch
 * collects the input variables, Record copies their present dims and LoD, and Changed compares the
 * live values with those copies. The variables are held by raw pointer, so they must outlive their
 * use here.
 */
#include "core/input_shapes.h"

#include <algorithm>
#include <string>

#include "core/op_zent.h"
#include "core/scope.h"

namespace morvik {
namespace zent {

void InputShapes::Watch(const OpZent& op) {
  // Clearing first means an operator without a scope or description watches nothing, and Changed
  // then returns false.
  seen_.clear();
  const Scope* scope = op.scope();
  if (scope == nullptr || op.op_info() == nullptr) return;
  std::vector<const Variable*> vars;
  for (const std::string& name : op.op_info()->input_vars()) {
    const Variable* var = scope->FindVar(name);
    if (var != nullptr) vars.push_back(var);
  }
  // A variable listed under two arguments is watched once.
  std::sort(vars.begin(), vars.end());
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  // The entries are fresh and have kind kOther, so a tensor or array input counts as changed until
  // Record runs.
  seen_.resize(vars.size());
  for (size_t i = 0; i < vars.size(); ++i) seen_[i].var = vars[i];
}

InputShapes::Kind InputShapes::KindOf(const Variable& var) {
  if (var.IsType<TensorZent>()) return Kind::kTensor;
  if (var.IsType<TensorArray>()) return Kind::kArray;
  return Kind::kOther;
}

bool InputShapes::Differs(const Seen& seen) {
  const Kind kind = KindOf(*seen.var);
  // Once the kinds match, the typed Get calls below are valid for the variable.
  if (kind != seen.kind) return true;
  if (kind == Kind::kTensor) {
    const TensorZent& t = seen.var->Get<TensorZent>();
    return t.dims() != seen.dims || t.lod() != seen.lod;
  }
  if (kind == Kind::kArray) {
    const TensorArray& array = seen.var->Get<TensorArray>();
    // Equal lengths are required before the loop indexes the recorded lists.
    if (array.size() != seen.element_dims.size()) return true;
    for (size_t i = 0; i < array.size(); ++i) {
      if (array[i].dims() != seen.element_dims[i] || array[i].lod() != seen.element_lods[i]) {
        return true;
      }
    }
  }
  return false;
}

bool InputShapes::Changed() const {
  return std::any_of(seen_.begin(), seen_.end(), [](const Seen& s) { return Differs(s); });
}

void InputShapes::Record() {
  for (Seen& s : seen_) {
    s.kind = KindOf(*s.var);
    if (s.kind == Kind::kTensor) {
      const TensorZent& t = s.var->Get<TensorZent>();
      s.dims = t.dims();
      s.lod = t.lod();
    } else if (s.kind == Kind::kArray) {
      const TensorArray& array = s.var->Get<TensorArray>();
      s.element_dims.resize(array.size());
      s.element_lods.resize(array.size());
      for (size_t i = 0; i < array.size(); ++i) {
        s.element_dims[i] = array[i].dims();
        s.element_lods[i] = array[i].lod();
      }
    }
  }
}

}  // namespace zent
}  // namespace morvik

/*
 * Finds and creates variables by name in a tree of scopes. FindVar starts in the scope it is
 * called on and climbs the parent links to the first match, locking one map at a time. Var does
 * the same but creates the name locally when the climb finds nothing. Children and variables have
 * separate locks.
 */
#include "core/scope.h"

namespace morvik {
namespace zent {

Scope::~Scope() {
  {
    // The inner braces release kids_lock_ before the members, the lock among them, are destroyed.
    WriteLockGuard lock(&kids_lock_);
    for (Scope* kid : kids_) delete kid;
    kids_.clear();
  }
  vars_.clear();
}

Scope* Scope::NewScope() {
  WriteLockGuard lock(&kids_lock_);
  Scope* kid = new Scope;
  kid->parent_ = this;
  kids_.push_back(kid);
  return kid;
}

Variable* Scope::FindLocalVarLocked(const std::string& name) const {
  auto it = vars_.find(name);
  return it == vars_.end() ? nullptr : it->second.get();
}

Variable* Scope::Var(const std::string& name) {
  // The map's own lock is held for writing while this scope is searched;
  // ancestors are searched under their own locks (child before parent).
  WriteLockGuard lock(&vars_lock_);
  // Holding the write lock from search to insertion keeps two calls on this scope from both
  // creating the name.
  Variable* v = FindLocalVarLocked(name);
  if (v == nullptr && parent_ != nullptr) v = parent_->FindVar(name);
  if (v == nullptr) {
    auto& slot = vars_[name];
    slot.reset(new Variable);
    v = slot.get();
  }
  return v;
}

Variable* Scope::FindLocalVar(const std::string& name) const {
  ReadLockGuard lock(&vars_lock_);
  return FindLocalVarLocked(name);
}

Variable* Scope::FindVar(const std::string& name) const {
  for (const Scope* s = this; s != nullptr; s = s->parent_) {
    Variable* v = s->FindLocalVar(name);
    if (v != nullptr) return v;
  }
  return nullptr;
}

const TensorZent* Scope::FindTensor(const std::string& name) const {
  return FindMutableTensor(name);
}

TensorZent* Scope::FindMutableTensor(const std::string& name) const {
  Variable* v = FindVar(name);
  if (v == nullptr) return nullptr;
  // GetMutable alone would create a tensor in an empty variable, so Get has to come first.
  v->Get<TensorZent>();  // fatal unless the variable holds a tensor
  return v->GetMutable<TensorZent>();
}

std::vector<std::string> Scope::LocalVarNames() const {
  ReadLockGuard lock(&vars_lock_);
  std::vector<std::string> names;
  names.reserve(vars_.size());
  for (const auto& kv : vars_) names.push_back(kv.first);
  return names;
}

}  // namespace zent
}  // namespace morvik

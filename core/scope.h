// A tree of name-to-variable maps. Lookups fall back to ancestors; a scope
// owns its children and its variables.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "core/variable.h"
#include "utils/rw_lock.h"

namespace morvik {
namespace zent {

class Scope {
 public:
  Scope() = default;
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // A new child scope, owned by this one.
  Scope* NewScope();
  const Scope* parent() const { return parent_; }

  // The variable of that name here or in an ancestor, created empty in this
  // scope when none has it. Never null.
  Variable* Var(const std::string& name);
  // This scope or the nearest ancestor that has the name; null otherwise.
  Variable* FindVar(const std::string& name) const;
  // This scope only.
  Variable* FindLocalVar(const std::string& name) const;
  // FindVar, then the tensor it holds (null when absent; fatal when the
  // variable holds no tensor).
  const TensorZent* FindTensor(const std::string& name) const;
  TensorZent* FindMutableTensor(const std::string& name) const;
  // Names of this scope's variables in ascending byte order.
  std::vector<std::string> LocalVarNames() const;

 private:
  Variable* FindLocalVarLocked(const std::string& name) const;

  std::list<Scope*> kids_;
  Scope* parent_{nullptr};
  std::map<std::string, std::unique_ptr<Variable>> vars_;
  mutable RWLock kids_lock_;
  // Guards vars_: written by Var, read by every lookup.
  mutable RWLock vars_lock_;
};

}  // namespace zent
}  // namespace morvik

#include "core/op_registry.h"

namespace morvik {
namespace zent {

OpCreatorRegistry& OpCreatorRegistry::Global() {
  static OpCreatorRegistry* registry = new OpCreatorRegistry();
  return *registry;
}

void OpCreatorRegistry::Register(const std::string& op_type, const OpCreator& creator) {
  creators_[op_type] = creator;
}

std::shared_ptr<OpZent> OpCreatorRegistry::Create(const std::string& op_type) const {
  auto it = creators_.find(op_type);
  // An empty creator (a type restored to "unregistered") creates nothing.
  if (it == creators_.end() || !it->second) return nullptr;
  return it->second();
}

OpCreator OpCreatorRegistry::Lookup(const std::string& op_type) const {
  auto it = creators_.find(op_type);
  return it == creators_.end() ? OpCreator() : it->second;
}

}  // namespace zent
}  // namespace morvik

/*
 * Keeps one process-wide map from operator type to creator, which registration fills and operator
 * creation queries. Lookups report a missing type with an empty result, not an error.
 */
#include "core/op_registry.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {

OpCreatorRegistry& OpCreatorRegistry::Global() {
  // Built on first use, so static initialisers in different units may register in any order. It is
  // never deleted, so it stays usable during static destruction.
  static OpCreatorRegistry* registry = new OpCreatorRegistry();
  return *registry;
}

void OpCreatorRegistry::Register(const std::string& op_type, const OpCreator& creator) {
  CHECK(creators_.count(op_type) == 0) << "operator type registered twice: " << op_type;
  creators_[op_type] = creator;
}

OpCreator OpCreatorRegistry::ReplaceForTest(const std::string& op_type, const OpCreator& creator) {
  // Taken before the map changes, so the caller can pass it back later to restore the earlier
  // state.
  OpCreator previous = Lookup(op_type);
  if (creator) {
    creators_[op_type] = creator;
  } else {
    creators_.erase(op_type);
  }
  return previous;
}

std::vector<std::string> OpCreatorRegistry::OpTypes() const {
  std::vector<std::string> types;
  for (const auto& entry : creators_) {
    // Skips entries holding an empty creator, in line with Create(), which returns null for them.
    if (entry.second) types.push_back(entry.first);
  }
  return types;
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

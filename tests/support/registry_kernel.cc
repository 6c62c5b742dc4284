/*
 * Both functions ask the global registry for the kernels it creates under an op type and the
 * place's three fields; one picks a kernel by alias and gives it a fresh context, the other lists
 * the aliases.
 */
#include "tests/support/registry_kernel.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/context.h"
#include "core/kernel_registry.h"

namespace morvik {
namespace zent {
namespace test {

std::unique_ptr<KernelBase> CreateRegisteredKernel(const std::string& op_type, const Place& place,
                                                   const std::string& alias) {
  for (std::unique_ptr<KernelBase>& k : KernelCreatorRegistry::Global().Create(
           op_type, place.target, place.precision, place.layout)) {
    if (k->alias() != alias) continue;
    k->SetContext(KernelContextFactory::Global().NewContext(place.target));
    // k is a reference to an element of the list, so ownership has to be moved out explicitly.
    return std::move(k);
  }
  ADD_FAILURE() << "no kernel " << op_type << "/" << alias << " under " << place.DebugString();
  return nullptr;
}

std::vector<std::string> RegisteredAliases(const std::string& op_type, const Place& place) {
  std::vector<std::string> aliases;
  for (const std::unique_ptr<KernelBase>& k : KernelCreatorRegistry::Global().Create(
           op_type, place.target, place.precision, place.layout)) {
    aliases.push_back(k->alias());
  }
  return aliases;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik

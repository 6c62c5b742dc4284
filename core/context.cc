/*
 * Answers what a kernel asks about its thread and builds the holders that carry a context. Both
 * ARMContext methods touch the DeviceInfo singleton first, then the calling thread's own state,
 * and only then read it, so neither relies on an earlier setup call by that thread.
 */
#include "core/context.h"

namespace morvik {
namespace zent {

int ARMContext::threads() const {
  DeviceInfo::Global();
  DeviceInfo::InitThreadLocal();
  // A thread that never chose its cores runs on one (core 0).
  const int n = static_cast<int>(DeviceInfo::active_ids().size());
  return n > 0 ? n : 1;
}

int8_t* ARMContext::WorkspaceBytes() {
  DeviceInfo::Global();
  DeviceInfo::InitThreadLocal();
  return DeviceInfo::workspace_data();
}

ARMContext& KernelContext::GetArmContext() { return As<ARMContext>(); }
HostContext& KernelContext::GetHostContext() { return As<HostContext>(); }

KernelContextFactory::KernelContextFactory() {
  contexts_[TargetType::kHost].GetHostContext();
  contexts_[TargetType::kARM].GetArmContext();
  DeviceInfo::Init();
}

KernelContextFactory& KernelContextFactory::Global() {
  // Allocated once and never deleted, so the factory stays usable while other static objects are
  // destroyed.
  static KernelContextFactory* factory = new KernelContextFactory();
  return *factory;
}

std::unique_ptr<KernelContext> KernelContextFactory::NewContext(TargetType target) {
  // The caller gets a holder of its own, apart from the one kept in contexts_; the getter call
  // below fixes its type.
  std::unique_ptr<KernelContext> ctx(new KernelContext());
  switch (target) {
    case TargetType::kARM:
      contexts_[TargetType::kARM].GetArmContext();
      ctx->GetArmContext();
      break;
    case TargetType::kHost:
      contexts_[TargetType::kHost].GetHostContext();
      ctx->GetHostContext();
      break;
    default:
      LOG(FATAL) << "unsupported target " << TargetToStr(target);
  }
  return ctx;
}

}  // namespace zent
}  // namespace morvik

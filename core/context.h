// Execution contexts: what a kernel hands to the math routines to say where
// they run. Contexts hold nothing; they answer from the calling thread's run
// state in DeviceInfo.
#pragma once

#include <map>
#include <memory>

#include "core/device_info.h"
#include "core/types.h"
#include "utils/any.h"

namespace morvik {
namespace zent {

template <TargetType Type>
class Context;

template <>
class Context<TargetType::kHost> {};

template <>
class Context<TargetType::kARM> {
 public:
  // Worker threads of the calling thread: its number of active cores, 1
  // before the thread chose any.
  int threads() const;
  // The calling thread's workspace, reserved with
  // DeviceInfo::ReserveWorkspace beforehand.
  template <typename T>
  T* WorkspaceData() const {
    return reinterpret_cast<T*>(WorkspaceBytes());
  }

 private:
  static int8_t* WorkspaceBytes();
};

using ARMContext = Context<TargetType::kARM>;
using HostContext = Context<TargetType::kHost>;

// Holds one context; an empty holder takes the type first asked for, and
// asking for the other type afterwards is fatal.
class KernelContext {
 public:
  ARMContext& GetArmContext();
  HostContext& GetHostContext();

 private:
  template <typename T>
  T& As() {
    if (!holder_.valid()) holder_.set<T>();
    return *holder_.get_mutable<T>();
  }

  Any holder_;
};

// Makes context holders per target; creating it runs DeviceInfo::Init.
class KernelContextFactory {
 public:
  static KernelContextFactory& Global();
  // A holder of the target's context; kARM and kHost only.
  std::unique_ptr<KernelContext> NewContext(TargetType target);

 private:
  KernelContextFactory();

  std::map<TargetType, KernelContext> contexts_;
};

}  // namespace zent
}  // namespace morvik

/*
 * Swaps the global device description and the calling thread's run state for a described device,
 * and puts both back at the end. Each setter edits the description and then calls Apply, which
 * derives the active cores, architecture and team size again, so setters can be chained in
 * different orders. The wanted thread count lives in threads_ and outlasts changes to the cores.
 */
#include "tests/support/scoped_device.h"

#include <algorithm>

namespace morvik {
namespace zent {
namespace test {

bool ListedCoresRunInt8Dot() {
#if defined(__aarch64__)
  DeviceInfo::Init();
  return DeviceInfo::Global().has_dot();
#else
  return true;
#endif
}

ScopedDevice::ScopedDevice()
    : bound_(std::make_shared<BindLog>()) {
  DeviceInfo::Init();
  saved_info_ = DeviceInfo::Global();
  saved_state_ = DeviceInfo::SaveRunState();
  DeviceSources sources = DeviceSources::System();
  sources.root = "/nonexistent-device-root";
  auto bound = bound_;
  // The callback holds its own reference to the log, so it stays valid in copies of the sources
  // that outlive this object.
  sources.bind_threads = [bound](const std::vector<int>& ids) {
    std::lock_guard<std::mutex> lock(bound->mu);
    bound->calls.push_back(ids);
    return true;
  };
  info().set_sources(sources);
  info().SetL3CacheSetting(kUseDeviceL3, -1);
  Cores(4, 4);
  Arch(kA73);
  Caches(32768, 524288, 0);
  Threads(1);
}

ScopedDevice::~ScopedDevice() {
  DeviceInfo::Global() = saved_info_;
  DeviceInfo::RestoreRunState(saved_state_);
}

ScopedDevice& ScopedDevice::Root(const std::string& root) {
  DeviceSources sources = info().sources();
  sources.root = root;
  info().set_sources(sources);
  return *this;
}

std::vector<std::vector<int>> ScopedDevice::bound() const {
  std::lock_guard<std::mutex> lock(bound_->mu);
  return bound_->calls;
}

ScopedDevice& ScopedDevice::Cores(int big, int little) {
  std::vector<int> big_ids;
  std::vector<int> little_ids;
  for (int i = 0; i < little; ++i) little_ids.push_back(i);
  for (int i = 0; i < big; ++i) big_ids.push_back(little + i);
  info().SetCores(big + little, big_ids, little_ids);
  Apply();
  return *this;
}

ScopedDevice& ScopedDevice::Arch(int code) {
  info().SetArchInfo(1, code);
  Apply();
  return *this;
}

ScopedDevice& ScopedDevice::Caches(int l1, int l2, int l3) {
  info().SetCacheInfo(DeviceInfo::kL1, 1, l1);
  info().SetCacheInfo(DeviceInfo::kL2, 1, l2);
  info().SetCacheInfo(DeviceInfo::kL3, 1, l3);
  // Reads the L3 size back from the description, so it has to follow the SetCacheInfo calls.
  info().SetL3CacheSetting(kUseDeviceL3, info().l3_cache_size());
  Apply();
  return *this;
}

ScopedDevice& ScopedDevice::Threads(int n) {
  threads_ = n > 0 ? n : 1;
  if (info().core_num() < threads_) {
    // Grow to n cores, keeping the codes and caches of core 0.
    const ARMArch arch = info().archs().empty() ? kArchUnknown : info().archs()[0];
    // Copied out before Cores replaces the layout, then applied again to the grown device.
    const int l1 = info().l1_cache_sizes()[0];
    const int l2 = info().l2_cache_sizes()[0];
    const int l3 = info().l3_cache_sizes()[0];
    Cores(threads_, 0);
    info().SetArchInfo(1, arch);
    Caches(l1, l2, l3);
  }
  Apply();
  return *this;
}

void ScopedDevice::Apply() {
  DeviceInfo::RunState state = DeviceInfo::SaveRunState();
  // Clamped without touching threads_: after Threads(4), Cores(2, 0) leaves two active cores and a
  // later Cores(4, 0) brings back four.
  const int n = std::min(threads_, info().core_num());
  state.active_ids.clear();
  const std::vector<int>& big = info().big_core_ids();
  const std::vector<int>& little = info().little_core_ids();
  // With big cores 4-7, little cores 0-3 and six threads, the active ids become 4, 5, 6, 7, 0, 1.
  for (int i = 0; i < n && i < static_cast<int>(big.size() + little.size()); ++i) {
    state.active_ids.push_back(i < static_cast<int>(big.size()) ? big[i] : little[i - big.size()]);
  }
  // The list must not stay empty, because its first id selects the architecture below.
  if (state.active_ids.empty()) state.active_ids.push_back(0);
  state.mode = kPowerNoBind;
  state.arch = info().archs().empty() ? kArchUnknown : info().archs()[state.active_ids[0]];
  state.omp_threads = static_cast<int>(state.active_ids.size());
  DeviceInfo::RestoreRunState(state);
  info().ReserveWorkspace(0);
}

}  // namespace test
}  // namespace zent
}  // namespace morvik

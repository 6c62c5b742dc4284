// Describes the device for a test: the process-wide description and the
// calling thread's run state are replaced on construction and restored on
// destruction.
//
//   ScopedDevice dev;                    // 4 big (4-7) + 4 little (0-3), A73,
//                                        // L1 32 KiB, L2 512 KiB, no L3, 1 thread
//   dev.Arch(53).Caches(32768, 262144, 0).Threads(2);
//
// Detection runs once before anything is replaced, so a later
// DeviceInfo::Init cannot overwrite the description. Threads are never
// pinned: SetRunMode on the described device records its bind requests in
// bound() instead.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace test {

// What DeviceInfo::has_int8_dot_support answers for a device whose cores
// are all in the dot-product list: on aarch64 whether the CPU the tests run
// on has the instructions, elsewhere (NEON emulated) true.
bool ListedCoresRunInt8Dot();

class ScopedDevice {
 public:
  ScopedDevice();
  ~ScopedDevice();
  ScopedDevice(const ScopedDevice&) = delete;
  ScopedDevice& operator=(const ScopedDevice&) = delete;

  // Little cores get ids 0 to little - 1, big cores the ids after them.
  ScopedDevice& Cores(int big, int little);
  // One code for every core.
  ScopedDevice& Arch(int code);
  // Sizes in bytes for every core; the cache method becomes kUseDeviceL3.
  ScopedDevice& Caches(int l1, int l2, int l3);
  // The calling thread runs on n cores, big ones first (the device grows to
  // n big cores when it has fewer), with an OpenMP team of n, unpinned.
  ScopedDevice& Threads(int n);

  // Where SetRunMode reads the online state of the cores (by default a
  // path that does not exist: every core counts as online).
  ScopedDevice& Root(const std::string& root);

  DeviceInfo& info() { return DeviceInfo::Global(); }
  // The id lists SetRunMode asked to pin the threads to, in call order.
  std::vector<std::vector<int>> bound() const;

 private:
  // Makes the calling thread's state match the description.
  void Apply();

  DeviceInfo saved_info_;
  DeviceInfo::RunState saved_state_;
  int threads_{1};
  struct BindLog {
    std::mutex mu;
    std::vector<std::vector<int>> calls;
  };
  std::shared_ptr<BindLog> bound_;
};

}  // namespace test
}  // namespace zent
}  // namespace morvik

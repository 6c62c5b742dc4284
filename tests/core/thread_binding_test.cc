// Real thread pinning on the machine that runs the tests. Machines differ
// (containers, emulators), so these only check that nothing fails.
#include <gtest/gtest.h>
#include <omp.h>
#include <sched.h>

#include <vector>

#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace {

std::vector<int> AllowedCpus() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  std::vector<int> ids;
  if (sched_getaffinity(0, sizeof(mask), &mask) != 0) return ids;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &mask)) ids.push_back(i);
  }
  return ids;
}

TEST(ThreadBinding, RealPinningCompletes) {
  const std::vector<int> allowed = AllowedCpus();
  ASSERT_FALSE(allowed.empty());
  const DeviceInfo::RunState saved = DeviceInfo::SaveRunState();
  DeviceInfo::Init();

  // Ids past the 1024-bit mask and negative ids are skipped.
  std::vector<int> with_stray = allowed;
  with_stray.push_back(1024);
  with_stray.push_back(5000);
  with_stray.push_back(-1);
  EXPECT_EQ(set_sched_affinity(with_stray), 0);
  EXPECT_TRUE(bind_threads({allowed[0]}));

  // The detected device, bound for real.
  DeviceInfo::Global().SetRunMode(kPowerFull, 2);
  EXPECT_FALSE(DeviceInfo::active_ids().empty());
  DeviceInfo::Global().SetRunMode(kPowerHigh, 1);

  // Back to the machine's own set, for the tests that follow.
  bind_threads(allowed);
  DeviceInfo::RestoreRunState(saved);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

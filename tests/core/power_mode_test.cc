// Power modes, cache budget and workspace on a described device.
#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <thread>
#include <vector>

#include "core/device_info.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_tree.h"

namespace morvik {
namespace zent {
namespace {

using test::LogRecorder;
using test::ScopedDevice;
using test::TempTree;
using Ints = std::vector<int>;

constexpr int kKiB = 1024;
constexpr int kMiB = 1024 * 1024;

// Changes only the call count and puts the rest of the run state back as it was saved.
void ResetCallCount() {
  DeviceInfo::RunState state = DeviceInfo::SaveRunState();
  state.count = 0;
  DeviceInfo::RestoreRunState(state);
}

TEST(PowerMode, ActiveCoresByMode) {
  // One request and what it leaves behind. Asking for 2 of 4 big cores gives {7, 6}, highest id
  // first, while a request cut to the cluster size lists it upwards. Full and unbound modes take
  // the big cores first, then the little ones. A thread count below 1 becomes one thread on core
  // 0, whatever the mode.
  struct Case {
    int big, little;
    PowerMode mode;
    int threads;
    Ints ids;
    PowerMode applied;
    const char* log;  // a line the request writes, or ""
    int priority;     // of that line: 4 information, 5 warning
  };
  // Big cores follow the little ones: 4+4 is little 0-3, big 4-7.
  const Case cases[] = {
      {4, 4, kPowerHigh, 2, {7, 6}, kPowerHigh, "", 0},
      {4, 4, kPowerHigh, 6, {4, 5, 6, 7}, kPowerHigh,
       "Request thread num: 6, exceed the big cores size: 4, truncate thread num to 4", 4},
      {4, 4, kPowerLow, 2, {0, 1}, kPowerLow, "", 0},
      {4, 4, kPowerLow, 5, {0, 1, 2, 3}, kPowerLow,
       "Request thread num: 5, exceed the little cores size: 4, truncate thread num to 4", 5},
      {4, 4, kPowerFull, 6, {4, 5, 6, 7, 0, 1}, kPowerFull, "", 0},
      {4, 4, kPowerFull, 100, {4, 5, 6, 7, 0, 1, 2, 3}, kPowerFull, "", 0},
      {4, 4, kPowerNoBind, 6, {4, 5, 6, 7, 0, 1}, kPowerNoBind, "", 0},
      {4, 4, kPowerRandHigh, 9, {4, 5, 6, 7}, kPowerRandHigh, "exceed the big cores size: 4", 5},
      {4, 4, kPowerRandLow, 2, {0, 1}, kPowerRandLow, "", 0},
      {4, 4, kPowerHigh, 0, {0}, kPowerHigh, "", 0},
      {4, 4, kPowerFull, -3, {0}, kPowerFull, "", 0},
      // No big cores.
      {0, 4, kPowerHigh, 2, {0, 1}, kPowerLow,
       "HIGH POWER MODE is not support, switch to little cores.", 4},
      {0, 4, kPowerHigh, 6, {0, 1, 2, 3}, kPowerLow, "", 0},
      {0, 4, kPowerRandHigh, 3, {0, 1, 2}, kPowerLow,
       "HIGH POWER MODE is not support, switch to little cores.", 5},
      {0, 4, kPowerFull, 3, {0, 1, 2}, kPowerFull, "", 0},
      // No little cores (big ids 0-3).
      {4, 0, kPowerLow, 2, {0, 1}, kPowerHigh, "LOW POWER MODE is not support, switch to big cores",
       5},
      {4, 0, kPowerRandLow, 9, {0, 1, 2, 3}, kPowerHigh,
       "LOW POWER MODE is not support, switch to big cores.", 5},
      // Two big cores: more threads than the cluster.
      {2, 6, kPowerHigh, 4, {6, 7}, kPowerHigh, "truncate thread num to 2", 4},
  };
  for (const Case& c : cases) {
    ScopedDevice dev;
    dev.Cores(c.big, c.little);
    // Created after the cores are described, so that it records the request and not the setup.
    LogRecorder log;
    dev.info().SetRunMode(c.mode, c.threads);
    const std::string what = std::to_string(c.big) + "+" + std::to_string(c.little) + " mode " +
                             std::to_string(c.mode) + " threads " + std::to_string(c.threads);
    EXPECT_EQ(DeviceInfo::active_ids(), c.ids) << what;
    EXPECT_EQ(DeviceInfo::mode(), c.applied) << what;
    // OpenMP has to get the truncated count: 6 threads asked of 4 big cores leave 4.
    EXPECT_EQ(omp_get_max_threads(), static_cast<int>(c.ids.size())) << what;
    // An empty text skips the check; it does not claim that nothing was logged.
    if (*c.log) {
      EXPECT_EQ(log.PriorityOf(c.log), c.priority) << what;
    }
    // Without binding the ids are still chosen, but no bind request may reach the device.
    if (c.applied == kPowerNoBind) {
      EXPECT_TRUE(dev.bound().empty()) << what;
    } else {
      ASSERT_EQ(dev.bound().size(), 1u) << what;
      EXPECT_EQ(dev.bound()[0], c.ids) << what;
    }
  }
}

TEST(PowerMode, RotatingModesMoveEveryTenCalls) {
  ScopedDevice dev;
  struct Step {
    int call;
    Ints high;
    Ints low;
  };
  // The window of two cores starts count / 10 places into the cluster and wraps at its end. At
  // call 30 the shift is 3, so the big cores 4-7 give {7, 4}; at call 40 it is 4, which is back at
  // the start.
  const Step steps[] = {{1, {4, 5}, {0, 1}},  {9, {4, 5}, {0, 1}},  {10, {5, 6}, {1, 2}},
                        {19, {5, 6}, {1, 2}}, {20, {6, 7}, {2, 3}}, {30, {7, 4}, {3, 0}},
                        {40, {4, 5}, {0, 1}}, {49, {4, 5}, {0, 1}}};
  for (PowerMode mode : {kPowerRandHigh, kPowerRandLow}) {
    // The count runs on across modes. Without the reset the second mode would begin at call 50, a
    // shift of 5 % 4 = 1, and give {1, 2} where the first step expects {0, 1}.
    ResetCallCount();
    int call = 0;
    for (const Step& s : steps) {
      // Step numbers are cumulative: the step for call 9 makes eight more calls after the first.
      while (call < s.call) {
        dev.info().SetRunMode(mode, 2);
        ++call;
      }
      EXPECT_EQ(DeviceInfo::active_ids(), mode == kPowerRandHigh ? s.high : s.low)
          << "mode " << mode << " call " << call;
    }
  }
}

TEST(PowerMode, ArchOfTheFirstActiveCore) {
  ScopedDevice dev;
  dev.info().SetArchInfo(2, kA76, kA55);
  dev.info().SetRunMode(kPowerHigh, 1);
  EXPECT_EQ(DeviceInfo::arch(), kA76);
  dev.info().SetRunMode(kPowerLow, 4);
  EXPECT_EQ(DeviceInfo::arch(), kA55);
  // Full mode lists the big cores first, so the first active core is a big one even with all 8 in
  // use.
  dev.info().SetRunMode(kPowerFull, 8);
  EXPECT_EQ(DeviceInfo::arch(), kA76);
}

TEST(PowerMode, OfflineCoreTurnsBindingOff) {
  TempTree tree;
  // Starts at 1 so that cpu0 has no online file, which the last request relies on.
  for (int i = 1; i < 8; ++i) {
    tree.Write("/sys/devices/system/cpu/cpu" + std::to_string(i) + "/online", i == 6 ? "0" : "1");
  }
  ScopedDevice dev;
  dev.Root(tree.root());
  LogRecorder log;
  dev.info().SetRunMode(kPowerHigh, 2);
  // The offline core 6 stays in the chosen ids; only the mode changes and the binding is left out.
  EXPECT_EQ(DeviceInfo::active_ids(), Ints({7, 6}));
  EXPECT_EQ(DeviceInfo::mode(), kPowerNoBind);
  EXPECT_TRUE(dev.bound().empty());
  EXPECT_TRUE(log.Contains("CPU id:6 is offine"));
  EXPECT_TRUE(log.Contains("Some cores are offline, switch to NO BIND MODE"));
  dev.info().SetRunMode(kPowerLow, 2);  // cpu0 has no online file
  // The switch to no binding lasts for one request: cores 0 and 1 count as online, a missing file
  // included, so this one binds. It is the single entry in bound().
  EXPECT_EQ(DeviceInfo::mode(), kPowerLow);
  EXPECT_EQ(dev.bound().size(), 1u);
}

TEST(PowerModeDeathTest, UnsupportedMode) {
  ScopedDevice dev;
  EXPECT_DEATH(dev.info().SetRunMode(static_cast<PowerMode>(6), 1), "Unsupported power mode: 6");
  EXPECT_DEATH(dev.info().SetRunMode(static_cast<PowerMode>(-1), 1),
               "Unsupported power mode: -1");
}

// One value goes to every core. Two go to the big and the little cores. Three go to the highest
// big core, the other big cores and the little ones. Cores in neither list change only with the
// one-value form.
TEST(PerCoreSetters, CountRules) {
  ScopedDevice dev;
  DeviceInfo& d = dev.info();
  // 8 cores: little 0-3, big 6 and 7; 4 and 5 in neither list.
  d.SetCores(8, {6, 7}, {0, 1, 2, 3});
  d.SetArchInfo(1, kA53);
  d.SetArchInfo(3, kX1, kA78, kA55);
  // Cores 4 and 5 keep kA53 from the one-value call, while the three values give core 7 kX1, core
  // 6 kA78 and the little cores kA55.
  EXPECT_EQ(d.archs(), std::vector<ARMArch>({kA55, kA55, kA55, kA55, kA53, kA53, kA78, kX1}));
  d.SetArchInfo(2, kA76, kA55);
  EXPECT_EQ(d.archs()[6], kA76);
  EXPECT_EQ(d.archs()[7], kA76);
  d.SetCacheInfo(DeviceInfo::kL2, 1, 100);
  d.SetCacheInfo(DeviceInfo::kL2, 2, 300, 200);
  EXPECT_EQ(d.l2_cache_sizes(), Ints({200, 200, 200, 200, 100, 100, 300, 300}));
  d.SetCacheInfo(DeviceInfo::kL1, 3, 3, 2, 1);
  // No one-value call set L1 here, so cores 4 and 5 still show the size they had before.
  EXPECT_EQ(d.l1_cache_sizes(), Ints({1, 1, 1, 1, 32768, 32768, 2, 3}));
  // Little cores are cluster 1; the rest are 0, including the two in neither list.
  EXPECT_EQ(d.cluster_ids(), Ints({1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(LlcSize, ByMethod) {
  struct Case {
    L3CacheSetMethod method;
    int l2, l3, given, expected;
  };
  // The L3 method falls back to L2 when L3 is 0 or negative, and to 524288 when L2 is 0 as well. A
  // given size of 0 or less also becomes 524288, not the L2 size of the device.
  const Case cases[] = {
      {kUseDeviceL3, 524288, 0, -1, 524288},
      {kUseDeviceL3, 256 * kKiB, 2 * kMiB, -1, 2 * kMiB},
      {kUseDeviceL3, 256 * kKiB, -1, -1, 256 * kKiB},
      {kUseDeviceL3, 0, 0, -1, 524288},
      {kUseDeviceL2, 256 * kKiB, 2 * kMiB, -1, 256 * kKiB},
      {kUseGivenSize, 256 * kKiB, 2 * kMiB, 1000, 1000},
      {kUseGivenSize, 256 * kKiB, 2 * kMiB, 0, 524288},
      {kUseGivenSize, 256 * kKiB, 2 * kMiB, -7, 524288},
  };
  for (const Case& c : cases) {
    ScopedDevice dev;
    dev.Caches(32 * kKiB, c.l2, c.l3);
    dev.info().SetL3CacheSetting(c.method, c.given);
    EXPECT_EQ(dev.info().llc_size(), c.expected)
        << "method " << c.method << " l2 " << c.l2 << " l3 " << c.l3 << " given " << c.given;
  }
}

TEST(LlcSize, FollowsTheFirstActiveCore) {
  ScopedDevice dev;
  dev.info().SetCacheInfo(DeviceInfo::kL2, 2, 1 * kMiB, 256 * kKiB);
  dev.info().SetRunMode(kPowerHigh, 2);
  EXPECT_EQ(dev.info().llc_size(), 1 * kMiB);
  dev.info().SetRunMode(kPowerLow, 2);
  EXPECT_EQ(dev.info().llc_size(), 256 * kKiB);
  // A thread that never chose its cores reads core 0 (a little one here).
  int llc = 0;
  bool reserved = false;
  int64_t elements = 0;
  // The chosen cores belong to the calling thread, so a new thread starts with none. The workspace
  // is read inside it for the same reason, and the locals captured by reference are compared only
  // after join().
  std::thread([&] {
    EXPECT_TRUE(DeviceInfo::active_ids().empty());
    llc = dev.info().llc_size();
    reserved = dev.info().ReserveWorkspace(100);
    elements = DeviceInfo::workspace()->numel();
  }).join();
  EXPECT_EQ(llc, 256 * kKiB);
  EXPECT_TRUE(reserved);
  // A reservation adds the cache budget to the request: 262144 + 100 = 262244 elements.
  EXPECT_EQ(elements, 256 * kKiB + 100);
}

TEST(LlcSizeDeathTest, UnknownMethod) {
  ScopedDevice dev;
  // The setter accepts the unknown value and returns; the abort comes when the size is read, so
  // only that call is expected to die.
  dev.info().SetL3CacheSetting(static_cast<L3CacheSetMethod>(3), 0);
  EXPECT_DEATH(dev.info().llc_size(), "Error: unknown l3_cache_method_ !");
}

TEST(Workspace, SameReservationSameBlockAndGrowthOnDemand) {
  ScopedDevice dev;
  DeviceInfo& d = dev.info();
  const int llc = d.llc_size();
  TensorZent* ws = DeviceInfo::workspace();
  // The run mode sizes the workspace to the cache budget.
  d.SetRunMode(kPowerHigh, 1);
  // Only a lower bound holds, because a block that has grown before is kept.
  EXPECT_GE(ws->buffer()->space(), static_cast<size_t>(llc));

  ASSERT_TRUE(d.ReserveWorkspace(1000));
  const void* first = ws->raw_data();
  ASSERT_TRUE(d.ReserveWorkspace(1000));
  EXPECT_EQ(ws->raw_data(), first);
  EXPECT_EQ(ws->dims().size(), 1u);
  EXPECT_EQ(ws->numel(), llc + 1000);
  // Elements are one byte each (kInt8), so the byte size equals the element count.
  EXPECT_EQ(ws->memory_size(), static_cast<size_t>(llc + 1000));
  EXPECT_EQ(ws->precision(), PrecisionType::kInt8);

  // Four budgets requested plus the one always added make five, which forces growth. The 64-bit
  // factor keeps the product from overflowing int.
  ASSERT_TRUE(d.ReserveWorkspace(int64_t{4} * llc));
  const size_t grown = ws->buffer()->space();
  EXPECT_GE(grown, static_cast<size_t>(5) * llc);
  const void* big = ws->raw_data();
  // Smaller requests and new run modes keep the grown block.
  ASSERT_TRUE(d.ReserveWorkspace(0));
  d.SetRunMode(kPowerLow, 2);
  EXPECT_EQ(ws->buffer()->space(), grown);
  EXPECT_EQ(ws->raw_data(), big);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

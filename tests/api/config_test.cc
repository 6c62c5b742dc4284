// The public configuration on a described device: what the device accepts
// of power mode and thread count, the cache budget and the fp16 query.
#include <gtest/gtest.h>

#include <vector>

#include "api/morvik_api.h"
#include "core/device_info.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using test::ScopedDevice;
using zent_api_dranex::ConfigBase;
using zent_api_dranex::MobileConfig;

TEST(Config, ThreadsAreWhatTheDeviceAccepts) {
  ScopedDevice dev;
  dev.Cores(2, 4);  // little 0-3, big 4-5
  MobileConfig config;
  EXPECT_EQ(config.power_mode(), kPowerNoBind);
  EXPECT_EQ(config.threads(), 1);

  config.set_threads(4);
  EXPECT_EQ(config.threads(), 4);
  EXPECT_EQ(DeviceInfo::active_ids(), (std::vector<int>{4, 5, 0, 1}));

  // Two big cores: the high mode keeps two threads, and the next mode asks
  // for those two, not for the four asked before.
  config.set_power_mode(kPowerHigh);
  EXPECT_EQ(config.power_mode(), kPowerHigh);
  EXPECT_EQ(config.threads(), 2);
  config.set_power_mode(kPowerFull);
  EXPECT_EQ(config.power_mode(), kPowerFull);
  EXPECT_EQ(config.threads(), 2);
  EXPECT_EQ(DeviceInfo::active_ids(), (std::vector<int>{4, 5}));
  EXPECT_EQ(dev.bound().back(), (std::vector<int>{4, 5}));

  // The constructor applies its arguments; a mode the device lacks is
  // reported as the one it switched to.
  dev.Cores(0, 4);
  ConfigBase no_big(kPowerHigh, 3);
  EXPECT_EQ(no_big.power_mode(), kPowerLow);
  EXPECT_EQ(no_big.threads(), 3);
}

TEST(Config, Fp16ByCoreArchitecture) {
  struct Case {
    std::vector<int> archs;  // big cores, then little cores
    bool fp16;
  };
  const Case cases[] = {
      {{53, 53}, false}, {{55, 53}, true}, {{53, 55}, true}, {{73, 60}, false},
      {{1, 53}, true},   {{82, 55}, true}, {{72, 57}, false},
  };
  for (const Case& c : cases) {
    ScopedDevice dev;
    dev.info().SetArchInfo(2, c.archs[0], c.archs[1]);
    MobileConfig config;
    EXPECT_EQ(config.check_fp16_valid(), c.fp16) << c.archs[0] << "/" << c.archs[1];
  }
}

TEST(Config, ArmL3CacheSizeResizesTheCallingThreadsWorkspace) {
  ScopedDevice dev;
  dev.Caches(32768, 262144, 1 << 20);
  MobileConfig config;
  const struct {
    L3CacheSetMethod method;
    int size;
    int expected;
  } cases[] = {
      {kUseGivenSize, 300000, 300000},
      {kUseDeviceL2, -1, 262144},
      {kUseDeviceL3, -1, 1 << 20},
  };
  for (const auto& c : cases) {
    config.SetArmL3CacheSize(c.method, c.size);
    EXPECT_EQ(dev.info().l3_cache_method(), c.method);
    EXPECT_EQ(DeviceInfo::workspace()->memory_size(), static_cast<size_t>(c.expected));
    EXPECT_TRUE(DeviceInfo::workspace()->IsInitialized());
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

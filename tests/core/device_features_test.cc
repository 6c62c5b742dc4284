// The instruction-set bits of the CPU the tests run on. Under qemu the
// environment variable MORVIK_QEMU_CPU names the emulated core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/device_info.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

TEST(DeviceFeatures, MatchTheCpuTheTestsRunOn) {
  test::ScopedDevice restore;  // Setup below applies a run mode
  DeviceInfo d;
  DeviceSources system = DeviceSources::System();
  system.root = "/nonexistent-device-root";  // features only
  d.Setup(system);
#if defined(__aarch64__)
  const char* env = std::getenv("MORVIK_QEMU_CPU");
  const std::string cpu = env ? env : "";
  if (cpu == "cortex-a53") {
    EXPECT_FALSE(d.has_dot());
  } else if (cpu == "cortex-a76") {
    EXPECT_TRUE(d.has_dot());
  } else {
    GTEST_SKIP() << "no expectation for cpu '" << cpu << "'";
  }
  EXPECT_FALSE(d.has_sve2());
  EXPECT_FALSE(d.has_sve2_i8mm());
  EXPECT_FALSE(d.has_sve2_f32mm());
#else
  // The same bits mean something else here: never read.
  EXPECT_FALSE(d.has_dot());
  EXPECT_FALSE(d.has_sve2());
  EXPECT_FALSE(d.has_sve2_i8mm());
  EXPECT_FALSE(d.has_sve2_f32mm());
#endif
}

// The int8 family follows the CPU too: a device described with dot-product
// cores answers no on a core without the instructions.
TEST(DeviceFeatures, Int8DotSupportFollowsTheCpuTheTestsRunOn) {
  test::ScopedDevice dev;
  dev.Arch(55);
#if defined(__aarch64__)
  const char* env = std::getenv("MORVIK_QEMU_CPU");
  const std::string cpu = env ? env : "";
  if (cpu == "cortex-a53") {
    EXPECT_FALSE(dev.info().has_int8_dot_support());
  } else if (cpu == "cortex-a76") {
    EXPECT_TRUE(dev.info().has_int8_dot_support());
  } else {
    GTEST_SKIP() << "no expectation for cpu '" << cpu << "'";
  }
#else
  EXPECT_TRUE(dev.info().has_int8_dot_support());  // the emulation has both families
#endif
}

}  // namespace
}  // namespace zent
}  // namespace morvik

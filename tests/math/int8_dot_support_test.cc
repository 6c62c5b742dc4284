// The instruction family of the int8 products: every core of the device in
// the dot-product list and, on aarch64, the CPU reporting the instructions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backends/arm/math/int8_dot_support.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

// What a device whose cores are all in the list answers on this CPU.
bool ListedAnswer() {
#if defined(__aarch64__)
  return DeviceInfo::Global().has_dot();
#else
  return true;
#endif
}

TEST(Int8DotSupport, EveryCoreOfTheDeviceMustBeListed) {
  struct Case {
    const char* name;
    int count;  // SetArchInfo: 1 every core, 2 big then little
    int big;
    int little;
    bool listed;
  };
  const Case cases[] = {
      {"A55 only", 1, 55, 0, true},        {"A53 only", 1, 53, 0, false},
      {"A76 with A53", 2, 76, 53, false},  {"A73 with A53", 2, 73, 53, false},
      {"A76 with A55", 2, 76, 55, true},   {"unrecognised", 1, -1, 0, false},
      {"A35", 1, 35, 0, false},            {"A57", 1, 57, 0, false},
      {"A75", 1, 75, 0, false},            {"X1", 1, 1, 0, true},
      {"X2", 1, 2, 0, true},               {"A510", 1, 60, 0, true},
      {"A710", 1, 82, 0, true},            {"A77", 1, 77, 0, true},
      {"A78", 1, 78, 0, true},             {"known chip 79", 1, 79, 0, true},
      {"known chip 80", 1, 80, 0, true},   {"known chip 81", 1, 81, 0, true},
  };
  for (const Case& c : cases) {
    test::ScopedDevice dev;
    dev.info().SetArchInfo(c.count, c.big, c.little);
    // Whichever cores run: the big ones only, then all of them.
    for (int threads : {1, 4, 8}) {
      dev.Threads(threads);
      EXPECT_EQ(has_int8_dot_support(nullptr), c.listed && ListedAnswer())
          << c.name << " at " << threads << " threads";
    }
  }
}

TEST(Int8DotSupport, AnEmptyCoreListIsListed) {
  EXPECT_TRUE(int8_dot_archs({}));
  test::ScopedDevice dev;
  dev.info().SetCores(0, {}, {});
  EXPECT_EQ(has_int8_dot_support(nullptr), ListedAnswer());
}

TEST(Int8DotSupport, FollowsTheInstructionsOfTheEmulatedCpu) {
#if defined(__aarch64__)
  const char* env = std::getenv("MORVIK_QEMU_CPU");
  const std::string cpu = env ? env : "";
  test::ScopedDevice dev;
  dev.Arch(55);
  if (cpu == "cortex-a53") {
    EXPECT_FALSE(has_int8_dot_support(nullptr));
  } else if (cpu == "cortex-a76") {
    EXPECT_TRUE(has_int8_dot_support(nullptr));
  } else {
    GTEST_SKIP() << "no expectation for cpu '" << cpu << "'";
  }
#else
  GTEST_SKIP() << "the emulated NEON has both families";
#endif
}

}  // namespace
}  // namespace zent
}  // namespace morvik

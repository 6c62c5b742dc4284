// The CPU vocabulary of the math: the tuning of the calling thread's core
// and the int8 dot-product feature of the whole device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/device_info.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

// Of the architectures listed, A53, A55 and A35 have a tuning of their own; the others, the
// unknown one included, fall to kGeneric.
TEST(CpuVocabulary, TuningsOfTheArchitectures) {
  const struct {
    ARMArch arch;
    CoreTuning tuning;
  } cases[] = {{kA53, CoreTuning::kA53},     {kA55, CoreTuning::kA55},
               {kA35, CoreTuning::kA35},     {kA73, CoreTuning::kGeneric},
               {kA76, CoreTuning::kGeneric}, {kA510, CoreTuning::kGeneric},
               {kArchUnknown, CoreTuning::kGeneric}};
  for (const auto& c : cases) EXPECT_EQ(TuningOfArch(c.arch), c.tuning) << c.arch;
}

TEST(CpuVocabulary, TheThreadTuningFollowsItsCoreAndItsSavedState) {
  test::ScopedDevice dev;
  dev.Cores(2, 2).Arch(76).Threads(1);
  EXPECT_EQ(DeviceInfo::tuning(), CoreTuning::kGeneric);
  dev.Arch(53).Threads(1);
  EXPECT_EQ(DeviceInfo::tuning(), CoreTuning::kA53);
  const DeviceInfo::RunState a53 = DeviceInfo::SaveRunState();
  dev.Arch(35).Threads(1);
  EXPECT_EQ(DeviceInfo::tuning(), CoreTuning::kA35);
  // The device still describes A35 cores at this point. Reading A53 back shows that the tuning
  // travels in the saved RunState and isn't looked up again from the core list, which is also why
  // Threads(1) follows each Arch change above before the tuning is read.
  DeviceInfo::RestoreRunState(a53);
  EXPECT_EQ(DeviceInfo::tuning(), CoreTuning::kA53);
}

TEST(CpuVocabulary, Int8DotProductOnlyWhenEveryCoreHasIt) {
  // One core without the feature settles the answer: the A53 next to two A76 and an A55 gives
  // false. An empty list gives true, since no core in it fails the condition.
  const struct {
    std::string label;
    std::vector<ARMArch> archs;
    bool dot;
  } lists[] = {
      {"A55 everywhere", {kA55, kA55, kA55, kA55}, true},
      {"X1, X2, A510, A710, A76-A81", {kX1, kX2, kA510, kA710, kA76, kA77, kA78, kA79, kA80, kA81},
       true},
      {"one core outside the list", {kA76, kA76, kA55, kA53}, false},
      {"A73", {kA73}, false},
      {"unknown", {kArchUnknown}, false},
      {"no cores", {}, true},
  };
  for (const auto& c : lists) EXPECT_EQ(ArchsHaveInt8Dot(c.archs), c.dot) << c.label;

  test::ScopedDevice dev;
  dev.Cores(2, 2).Arch(55);
  EXPECT_TRUE(dev.info().has_int8_dot_support());
  EXPECT_TRUE(dev.info().features().dot_product);
  // Little cores without it: every core counts, active or not.
  dev.info().SetArchInfo(2, 76, 53);
  dev.Threads(2);
  EXPECT_FALSE(dev.info().has_int8_dot_support());
  EXPECT_FALSE(dev.info().features().dot_product);
  // Without Setup the core list is empty, so this is the "no cores" row of the table seen through
  // the class.
  EXPECT_TRUE(DeviceInfo().has_int8_dot_support());  // a device without cores
}

}  // namespace
}  // namespace zent
}  // namespace morvik

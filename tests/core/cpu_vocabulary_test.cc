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
  DeviceInfo::RestoreRunState(a53);
  EXPECT_EQ(DeviceInfo::tuning(), CoreTuning::kA53);
}

TEST(CpuVocabulary, Int8DotProductOnlyWhenEveryCoreHasIt) {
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
}

TEST(CpuVocabulary, Int8DotSupportNeedsEveryCoreOfTheDeviceListed) {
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
  const bool listed_answer = test::ListedCoresRunInt8Dot();
  for (const Case& c : cases) {
    test::ScopedDevice dev;
    dev.info().SetArchInfo(c.count, c.big, c.little);
    // Whichever cores run: the big ones only, then all of them.
    for (int threads : {1, 4, 8}) {
      dev.Threads(threads);
      EXPECT_EQ(dev.info().has_int8_dot_support(), c.listed && listed_answer)
          << c.name << " at " << threads << " threads";
      EXPECT_EQ(dev.info().features().dot_product, c.listed && listed_answer) << c.name;
    }
  }
  // A device without cores: the empty list is listed.
  test::ScopedDevice dev;
  dev.info().SetCores(0, {}, {});
  EXPECT_EQ(dev.info().has_int8_dot_support(), listed_answer);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

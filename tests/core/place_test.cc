/*
 * Pins the names of targets, precisions and layouts, the abort on values outside those enums, and
 * the hash, order and debug text of Place. The expected hash comes from a second implementation
 * kept here, so a change to the mixing has to be made in both places.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "core/types.h"

namespace morvik {
namespace zent {
namespace {

TEST(Place, NameTables) {
  EXPECT_EQ(TargetToStr(TARGET(kKalvex)), "kalvex");
  EXPECT_EQ(TargetToStr(TARGET(kHuaweiAscendNPU)), "huawei_ascend_npu");
  EXPECT_EQ(PrecisionToStr(PRECISION(kFP64)), "double");
  EXPECT_EQ(PrecisionToStr(PRECISION(kInt8)), "int8_t");
  EXPECT_EQ(DataLayoutToStr(DATALAYOUT(kImageNW)), "ImageNW");
  EXPECT_EQ(PrecisionRepr(PRECISION(kInt16)), "kInt16");
  // Every precision has its enumerator text, including the last two.
  EXPECT_EQ(PrecisionRepr(PRECISION(kUInt8)), "kUInt8");
  EXPECT_EQ(PrecisionRepr(PRECISION(kFP64)), "kFP64");
}

TEST(PlaceDeathTest, OutOfRangeValues) {
  // 19 equals NUM, the first value past the targets; 11 and 9 below are the same edge for
  // precisions and layouts. Negative values fail a separate check with its own message.
  EXPECT_DEATH(TargetToStr(static_cast<TargetType>(19)),
               "Check failed: \\(x < "
               "static_cast<int>\\(morvik::zent_api_dranex::TargetType::NUM\\)\\): 19!<19 \n");
  EXPECT_DEATH(PrecisionToStr(static_cast<PrecisionType>(11)),
               "PrecisionType::NUM\\)\\): 11!<11 \n");
  EXPECT_DEATH(PrecisionRepr(static_cast<PrecisionType>(11)), "PrecisionType::NUM\\)\\): 11!<11 ");
  EXPECT_DEATH(DataLayoutToStr(static_cast<DataLayoutType>(9)),
               "DataLayoutType::NUM\\)\\): 9!<9 \n");
  EXPECT_DEATH(PrecisionRepr(static_cast<PrecisionType>(-1)), "Check failed: \\(x >= 0\\): -1!>=0");
  EXPECT_DEATH(TargetToStr(static_cast<TargetType>(-2)), "Check failed: \\(x >= 0\\): -2!>=0");
}

// Starts from the target and folds in precision, layout and device in that order, each step
// reading h as the previous one left it. Unsigned arithmetic makes overflow wrap, and a device of
// -1 enters as all ones. With t = 0 and p = 1 the first step gives 0x9e3779ba.
uint64_t ReferenceHash(int64_t t, int64_t p, int64_t l, int64_t d) {
  uint64_t h = static_cast<uint64_t>(t);
  for (int64_t v : {p, l, d}) h ^= static_cast<uint64_t>(v) + 0x9e3779b9ULL + (h << 6) + (h >> 2);
  return h;
}

TEST(Place, HashFormula) {
  for (int t : {0, 1, 4, 18}) {
    for (int p : {0, 1, 10}) {
      for (int l : {1, 2}) {
        for (int d : {0, 1, -1}) {
          Place place(static_cast<TargetType>(t), static_cast<PrecisionType>(p),
                      static_cast<DataLayoutType>(l), static_cast<int16_t>(d));
          EXPECT_EQ(place.hash(), ReferenceHash(t, p, l, d));
        }
      }
    }
  }
}

TEST(Place, OrderAndDebugString) {
  Place host(TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  Place arm(TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  Place arm_any(TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kAny));
  Place arm_dev1(TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW), 1);
  EXPECT_TRUE(host < arm);
  EXPECT_FALSE(arm < host);
  EXPECT_TRUE(arm < arm_any);
  EXPECT_TRUE(arm < arm_dev1);
  EXPECT_NE(arm, arm_dev1);
  EXPECT_NE(arm.hash(), arm_dev1.hash());
  EXPECT_EQ(arm.DebugString(), "arm/float/NCHW");
  // The device is not part of the text, so unequal places can print alike; compare or hash them to
  // tell them apart.
  EXPECT_EQ(arm_dev1.DebugString(), "arm/float/NCHW");
  EXPECT_EQ(arm_any.DebugString(), "arm/float/any");
  std::set<Place> s = {arm_any, host, arm, arm_dev1};
  EXPECT_EQ(*s.begin(), host);
  // Layout is compared before device: arm_any comes after arm_dev1 although arm_dev1 has the
  // higher device.
  EXPECT_EQ(*s.rbegin(), arm_any);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

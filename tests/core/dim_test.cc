/*
 * Pins what DDim returns for products, ranges, text and comparison, where its checks abort, and
 * how two LoDs compare.
 */
#include "core/dim.h"

#include <gtest/gtest.h>

namespace morvik {
namespace zent {
namespace {

TEST(DDim, Product) {
  EXPECT_EQ(DDim().Product(), 1);
  EXPECT_EQ(DDim({2, 0, 5}).Product(), 0);
  EXPECT_EQ(DDim({-1, 4}).Product(), -4);
  EXPECT_EQ(DDim({1, 3, 224, 224}).Product(), 150528);
}

TEST(DDim, CountAndSliceTables) {
  const DDim d({2, 3, 4});
  struct Case {
    int start, end;
    int64_t count;
    DDim slice;
  };
  // A start below 0 counts as 0 and an end past the rank as 3, so {-5, 2} multiplies 2 * 3 = 6. An
  // empty range such as {2, 2} counts 1, the empty product, while a reversed one counts 0. A
  // negative end is not raised to 0 first, or {0, -1} would count 1.
  const Case cases[] = {
      {1, 3, 12, {3, 4}}, {-5, 2, 6, {2, 3}}, {0, 9, 24, {2, 3, 4}}, {2, 2, 1, {}},
      {3, 1, 0, {}},      {1, 10, 12, {3, 4}}, {-1, 1, 2, {2}},       {3, 3, 1, {}},
      {0, -1, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d.count(c.start, c.end), c.count) << c.start << "," << c.end;
    EXPECT_EQ(d.Slice(c.start, c.end), c.slice) << c.start << "," << c.end;
  }
}

TEST(DDim, TextAndEquality) {
  EXPECT_EQ(DDim().ToString(), "{}");
  EXPECT_EQ(DDim({5}).ToString(), "{5}");
  EXPECT_EQ(DDim({1, -1}).ToString(), "{1,-1}");
  EXPECT_NE(DDim({1, 2}), DDim({1, 2, 1}));
  EXPECT_EQ(DDim(), DDim());
  EXPECT_TRUE(DDimEquals(DDim({3, 4}), DDim({3, 4})));
  StringOutStream s;
  s << "shape " << DDim({1, 3});
  EXPECT_EQ(s.str(), "shape {1,3}");
}

TEST(DDimDeathTest, Checked) {
  DDim d({2, 3});
  EXPECT_DEATH(d[2], "Check failed: \\(i < data_.size\\(\\)\\): 2!<2 DDim index out of range");
  const DDim& c = d;
  EXPECT_DEATH(c[5], "5!<2");
  // 2^40 * 2^40 is 2^80, beyond int64_t.
  EXPECT_DEATH(DDim({int64_t{1} << 40, int64_t{1} << 40}).Product(), "shape product overflows");
}

TEST(LoD, Equality) {
  LoD a = {{0, 2, 5}};
  LoD b = {{0, 2, 5}};
  EXPECT_EQ(a, b);
  b[0][2] = 6;
  EXPECT_NE(a, b);
  EXPECT_NE(a, (LoD{{0, 2, 5}, {0, 1}}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

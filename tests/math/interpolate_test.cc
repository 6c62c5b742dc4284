// Bilinear and nearest resizing against the plain per-pixel loops of
// tests/support/interp_reference.h over up- and down-scaling, both corner
// rules, both align modes, extents of 1 and odd sizes; the index examples;
// the output size rules of interpolate; nearest indices clamped to the
// plane under guard pages.
#include "backends/arm/math/interpolate/interpolate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/math/math_test_util.h"
#include "tests/support/interp_reference.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::Guard;
using test::GuardedBuffer;

struct Resize {
  int in_h, in_w, out_h, out_w;
};

// Rows and columns are scaled independently: {7, 13, 16, 9} enlarges the height while it shrinks
// the width, and {16, 17, 5, 33} does the reverse.
const std::vector<Resize>& Resizes() {
  static const std::vector<Resize> r = {
      {1, 1, 1, 1}, {1, 1, 3, 5},  {3, 4, 6, 8},   {2, 2, 4, 4},   {5, 7, 3, 2},  {4, 9, 1, 1},
      {3, 3, 1, 7}, {7, 13, 16, 9}, {16, 17, 5, 33}, {6, 1, 11, 1}, {9, 31, 17, 63}};
  return r;
}

std::string Name(const Resize& r, bool ac, int mode) {
  return std::to_string(r.in_h) + "x" + std::to_string(r.in_w) + " to " + std::to_string(r.out_h) +
         "x" + std::to_string(r.out_w) + (ac ? " align_corners" : "") + " mode " +
         std::to_string(mode);
}

TEST(Interpolate, PlanesAgainstTheNaiveLoops) {
  const int planes = 3;
  for (const Resize& r : Resizes()) {
    for (bool ac : {false, true}) {
      for (int mode : {0, 1}) {
        SCOPED_TRACE(Name(r, ac, mode));
        const size_t in_plane = size_t(r.in_h) * r.in_w, out_plane = size_t(r.out_h) * r.out_w;
        for (bool random : {false, true}) {
          const std::vector<float> in = test::SmallIntsOrRandom(planes * in_plane, 3, random);
          std::vector<float> want_bilinear, want_nearest;
          // RefNearest gets its ratios from interpolate_ratio itself, so this test compares only
          // what is done with them; IndexExamples pins some of that function's values by hand.
          const float rh = interpolate_ratio(r.in_h, r.out_h, ac);
          const float rw = interpolate_ratio(r.in_w, r.out_w, ac);
          // The references work on one plane; appending plane after plane gives the layout of
          // interpolate's output.
          for (int p = 0; p < planes; ++p) {
            const std::vector<float> plane(in.begin() + p * in_plane, in.begin() + (p + 1) * in_plane);
            for (float v : test::RefBilinear(plane, r.in_h, r.in_w, r.out_h, r.out_w, ac, mode))
              want_bilinear.push_back(v);
            for (float v : test::RefNearest(plane, r.in_h, r.in_w, r.out_h, r.out_w, ac, rh, rw))
              want_nearest.push_back(v);
          }
          for (Guard g : {Guard::kAfter, Guard::kBefore}) {
            GuardedBuffer<float> src(in, g);
            GuardedBuffer<float> dst(planes * out_plane, g);
            test::ScopedDevice dev;
            // Nearest is also run with both modes, although its reference takes none, so mode must
            // not affect it.
            for (const char* method : {"Bilinear", "Nearest"}) {
              const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
                interpolate(src.data(), dst.data(), planes, r.in_h, r.in_w, r.out_h, r.out_w, ac,
                            mode, method);
                return dst.ToVector();
              });
              const bool bilinear = std::string(method) == "Bilinear";
              EXPECT_TRUE(test::BitEqual(bilinear ? want_bilinear : want_nearest, got)) << method;
            }
          }
        }
      }
    }
  }
}

TEST(Interpolate, IndexExamples) {
  // align_corners, 3 columns to 5: sources 0, 0.5, 1, 1.5, 2.
  std::vector<float> out(5);
  const std::vector<float> row3 = {0.f, 10.f, 20.f};
  // bilinear_interp and nearest_interp_plane take width before height, interpolate takes height
  // before width. The ratio here is (3 - 1) / (5 - 1) = 0.5, and output 3, at source 1.5, is 10 +
  // 0.5 * (20 - 10) = 15.
  bilinear_interp(row3.data(), 3, 1, out.data(), 5, 1, true, 0);
  EXPECT_EQ(out, (std::vector<float>{0.f, 5.f, 10.f, 15.f, 20.f}));
  // Half-pixel, 2 columns to 4: -0.25 raised to 0, then 0.25, 0.75, 1.25
  // (right tap clamped).
  out.resize(4);
  const std::vector<float> row2 = {0.f, 8.f};
  // The source of column i is (i + 0.5) * 2 / 4 - 0.5. At 0.25 the value is 0.25 * 8 = 2, at 0.75
  // it is 6.
  bilinear_interp(row2.data(), 2, 1, out.data(), 4, 1, false, 0);
  EXPECT_EQ(out, (std::vector<float>{0.f, 2.f, 6.f, 8.f}));
  // Nearest 2 to 4: 0, 0, 1, 1.
  nearest_interp_plane(row2.data(), 2, 1, out.data(), 4, 1, false, interpolate_ratio(2, 4, false),
                       0.f);
  // The ratio 2 / 4 = 0.5 gives the sources 0, 0.5, 1 and 1.5, which are truncated.
  EXPECT_EQ(out, (std::vector<float>{0.f, 0.f, 8.f, 8.f}));
  // align_corners with an output extent of 1: ratio 0, index 0.
  EXPECT_EQ(interpolate_ratio(7, 1, true), 0.f);
  // align_corners, 2 rows to 3: ratio 0.5, rows 0, 1, 1.
  const std::vector<float> col2 = {1.f, 2.f};
  std::vector<float> col3(3);
  // The width ratio comes before the height ratio; with one column it can be 0. Output row 1 lies
  // at 0.5, which align_corners rounds up to 1 instead of truncating to 0.
  nearest_interp_plane(col2.data(), 1, 2, col3.data(), 1, 3, true, 0.f,
                       interpolate_ratio(2, 3, true));
  EXPECT_EQ(col3, (std::vector<float>{1.f, 2.f, 2.f}));
  // A method other than the two leaves the output unwritten.
  std::vector<float> untouched = {-1.f, -1.f};
  interpolate(row2.data(), untouched.data(), 1, 1, 2, 1, 2, false, 0, "Cubic");
  EXPECT_EQ(untouched, (std::vector<float>{-1.f, -1.f}));
}

TEST(Interpolate, NearestIndicesStayInThePlane) {
  // A ratio of 0.5 over 10 output rows of a 3-row plane would reach row 4.
  const int in_h = 3, in_w = 5, out_h = 10, out_w = 13;
  const std::vector<float> in = test::SmallInts(in_h * in_w, 9, -20, 20);
  for (bool ac : {false, true}) {
    for (Guard g : {Guard::kAfter, Guard::kBefore}) {
      GuardedBuffer<float> src(in, g);
      GuardedBuffer<float> dst(out_h * out_w, g);
      // The ratios are passed by hand and are larger than 3 / 10 and 5 / 13. Output column 12
      // would be read at column 6 of a 5-column row, so both indexes have to be clamped; otherwise
      // the read leaves the plane.
      nearest_interp_plane(src.data(), in_w, in_h, dst.data(), out_w, out_h, ac, 0.5f, 0.5f);
      EXPECT_TRUE(test::BitEqual(
          test::RefNearest(in, in_h, in_w, out_h, out_w, ac, 0.5f, 0.5f), dst.ToVector()));
      // Both clamps act on the last pixel: row 2, column 4, element 14 of 15.
      EXPECT_EQ(dst[(out_h - 1) * out_w + out_w - 1], in.back());
    }
  }
}

struct SizeCase {
  std::string label;
  InterpolateSizeArgs args;
  int out_h, out_w;
};

// The has_ flags keep their defaults, so a case built here rests on the attributes and the scale
// list until a test switches a tensor on.
InterpolateSizeArgs Sizes(int in_h, int in_w, int out_h, int out_w, float scale,
                          std::vector<float> scale_v = {}) {
  InterpolateSizeArgs a;
  a.in_h = in_h;
  a.in_w = in_w;
  a.out_height = out_h;
  a.out_width = out_w;
  a.scale = scale;
  a.scale_v = std::move(scale_v);
  return a;
}

TEST(Interpolate, OutputSizeRules) {
  // Each source would give another size: the list 9 x 12, OutSize 11 x 11, the attributes 9 x 9.
  // The expected 5 x 7 can only come from the size tensor.
  InterpolateSizeArgs size_tensor = Sizes(3, 4, 9, 9, 2.f, {3.f});
  size_tensor.has_size_tensor = true;
  size_tensor.size_h = 5;
  size_tensor.size_w = 7;
  size_tensor.has_out_size = true;
  size_tensor.out_size_h = 11;
  size_tensor.out_size_w = 11;
  InterpolateSizeArgs out_size = Sizes(3, 4, 9, 9, 2.f);
  out_size.has_out_size = true;
  out_size.out_size_h = 11;
  out_size.out_size_w = 12;
  // 3 * 0.5 = 1.5 and 4 * 0.5 = 2 give 1 x 2, so sizes from this tensor are truncated. The
  // fallback adds 0.5 first: 3 * 1.5 + 0.5 = 5 and 4 * 1.5 + 0.5 = 6.5 give 5 x 6.
  InterpolateSizeArgs scale_tensor = Sizes(3, 4, 9, 9, 2.f);
  scale_tensor.has_scale_tensor = true;
  scale_tensor.scale_tensor = 0.5f;
  const std::vector<SizeCase> cases = {
      {"SizeTensor wins", size_tensor, 5, 7},
      {"list of one", Sizes(3, 4, 9, 9, 0.f, {2.f}), 6, 8},
      {"list of two", Sizes(3, 4, 9, 9, 0.f, {2.f, 0.5f}), 6, 2},
      {"list of three keeps the attributes", Sizes(3, 4, 9, 8, 0.f, {2.f, 2.f, 2.f}), 9, 8},
      {"OutSize over the scale", out_size, 11, 12},
      {"Scale tensor over the attribute", scale_tensor, 1, 2},
      // Without a Scale tensor the attribute scale serves only the fallback.
      {"attribute sizes over the attribute scale", Sizes(3, 4, 9, 9, 2.f), 9, 9},
      {"attributes without scale", Sizes(3, 4, 9, 8, 0.f), 9, 8},
      {"attribute scale 1.5 rounds", Sizes(3, 4, 0, 0, 1.5f), 5, 6},
      {"one attribute size below 1 rounds both", Sizes(3, 4, 7, 0, 1.5f), 5, 6},
      // 0.5 x 1 + 0.5 and 0.5 x 5 + 0.5 truncate to 1 and 3.
      {"fallback rounds", Sizes(1, 5, 0, 0, 0.5f), 1, 3},
  };
  for (const SizeCase& c : cases) {
    int h = 0, w = 0;
    interpolate_output_size(c.args, &h, &w);
    EXPECT_EQ(h, c.out_h) << c.label;
    EXPECT_EQ(w, c.out_w) << c.label;
  }
}

// Gives EXPECT_DEATH a single call to run; the sizes are dropped because a refusal ends the
// process before they matter.
void SettleSize(const InterpolateSizeArgs& args) {
  int h = 0;
  int w = 0;
  interpolate_output_size(args, &h, &w);
}

TEST(InterpolateDeathTest, SizeRulesRefuse) {
  EXPECT_DEATH(SettleSize(Sizes(3, 4, 9, 9, 0.f, {0.f})), "scale data <= 0");
  // A valid first entry does not excuse the second.
  EXPECT_DEATH(SettleSize(Sizes(3, 4, 9, 9, 0.f, {2.f, -1.f})), "scale data <= 0");
  // The Scale tensor's 0 replaces the attribute's 1.5 in the fallback too.
  InterpolateSizeArgs zero_scale_tensor = Sizes(3, 4, 0, 0, 1.5f);
  zero_scale_tensor.has_scale_tensor = true;
  zero_scale_tensor.scale_tensor = 0.f;
  // Were 1.5 still in use, the result would be 5 x 6 and there would be no refusal.
  EXPECT_DEATH(SettleSize(zero_scale_tensor), "no output size above 0");
  // No size above 0 from any source, the fallback scale being 0.
  EXPECT_DEATH(SettleSize(Sizes(3, 4, -1, -1, 0.f)), "no output size above 0");
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

// Softmax routines against a double-precision softmax over every axis
// position, each variant on the shapes it accepts.
#include "backends/arm/math/softmax/softmax_fp32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// Element (o, k, i) sits at (o * axis + k) * inner + i, so one softmax line is axis values spaced
// inner apart.
struct Shape {
  int outer, axis, inner;
};

// Puts routines with different argument lists behind one call. accepts states the shapes a routine
// may be given, and run must not be called on others.
struct Variant {
  std::string name;
  std::function<bool(const Shape&)> accepts;
  std::function<void(const float*, float*, const Shape&)> run;
  bool estimate;  // reciprocal estimate of the sum
};

// The order must be the same on each call, because the test below records use by position and
// looks names up again by the same index.
std::vector<Variant> Variants() {
  return {
      {"basic", [](const Shape&) { return true; },
       [](const float* i, float* o, const Shape& s) {
         softmax_basic(i, o, s.axis, s.inner, s.outer);
       },
       false},
      {"inner8_axis4", [](const Shape& s) { return s.inner % 8 == 0 && s.axis == 4; },
       [](const float* i, float* o, const Shape& s) {
         softmax_inner8_axis4(i, o, s.axis, s.inner, s.outer);
       },
       true},
      {"inner4_axis4", [](const Shape& s) { return s.inner % 4 == 0 && s.axis == 4; },
       [](const float* i, float* o, const Shape& s) {
         softmax_inner4_axis4(i, o, s.axis, s.inner, s.outer);
       },
       true},
      {"inner8", [](const Shape& s) { return s.inner % 8 == 0; },
       [](const float* i, float* o, const Shape& s) {
         softmax_inner8(i, o, s.axis, s.inner, s.outer);
       },
       true},
      {"inner4", [](const Shape& s) { return s.inner % 4 == 0; },
       [](const float* i, float* o, const Shape& s) {
         softmax_inner4(i, o, s.axis, s.inner, s.outer);
       },
       true},
      {"inner1_large_axis", [](const Shape& s) { return s.inner == 1 && s.axis >= 4; },
       [](const float* i, float* o, const Shape& s) {
         // The two inner1 routines take outer before axis and no inner, unlike the others, which
         // take axis, inner, outer. The values are plain ints, so a swap would still compile.
         softmax_inner1_large_axis(i, o, s.outer, s.axis);
       },
       false},
      {"inner1_small_axis", [](const Shape& s) { return s.inner == 1; },
       [](const float* i, float* o, const Shape& s) {
         softmax_inner1_small_axis(i, o, s.outer, s.axis);
       },
       false},
  };
}

// A shape goes to every variant that accepts it: inner 12 reaches the inner4 routines but not the
// inner8 ones, and outer 0 checks that a call with no data is harmless.
TEST(Softmax, EveryVariantOnTheShapesItTakes) {
  const std::vector<Shape> shapes = {{1, 1, 1}, {3, 1, 1},  {2, 4, 1},  {2, 5, 1},   {3, 17, 1},
                                     {2, 1, 8}, {2, 4, 12}, {2, 4, 16}, {3, 7, 8},   {2, 3, 4},
                                     {1, 5, 3}, {2, 6, 5},  {4, 33, 1}, {2, 10, 24}, {0, 4, 8}};
  std::vector<bool> used(Variants().size(), false);
  for (const Shape& s : shapes) {
    const size_t n = size_t(s.outer) * s.axis * s.inner;
    std::vector<float> x = test::RandomFloats(n, 31, -10.0f, 10.0f);
    // One line with a value far above the rest: the others underflow.
    if (n > 0) {
      // For 2x4x12 this writes 100, -1, -2, -3 at indices 0, 12, 24 and 36, the line of the first
      // outer and inner position. It has to precede RefSoftmax, which reads the same x.
      x[0] = 100.0f;
      for (int k = 1; k < s.axis; ++k) x[size_t(k) * s.inner] = -float(k);
    }
    const std::vector<double> want = test::RefSoftmax(x, s.outer, s.axis, s.inner);
    const std::vector<Variant> variants = Variants();
    for (size_t v = 0; v < variants.size(); ++v) {
      const Variant& var = variants[v];
      if (!var.accepts(s)) continue;
      used[v] = true;
      const std::string where = var.name + " " + std::to_string(s.outer) + "x" +
                                std::to_string(s.axis) + "x" + std::to_string(s.inner);
      auto run = [&] {
        // A softmax value never exceeds 1, so an element left at 7 fails the comparison.
        std::vector<float> out(n, 7.0f);
        var.run(x.data(), out.data(), s);
        return out;
      };
      const std::vector<float> out = run();
      // Variants that use the reciprocal estimate get ten times the first tolerance; the second is
      // the same for both kinds.
      EXPECT_TRUE(test::ExpectNear(want, out, var.estimate ? 1e-5 : 1e-6, 2e-6)) << where;
      std::vector<float> in_place = x;
      // Input and output are the same buffer here, so a routine that overwrites a value before its
      // last read of it gives different bits. Working on a copy keeps x intact for the next
      // variant.
      var.run(in_place.data(), in_place.data(), s);
      EXPECT_TRUE(test::BitEqual(out, in_place)) << where << " in place";
      SCOPED_TRACE(where);
      test::ScopedDevice dev;
      test::RunAtThreadCounts<float>(dev, run);
    }
  }
  // Fails when a change to the shape list leaves some variant without a shape, which would
  // otherwise go untested unnoticed.
  for (size_t v = 0; v < used.size(); ++v) EXPECT_TRUE(used[v]) << Variants()[v].name;
}

// The same 16 values are read as 2x1x8, 16x1x1 and 4x1x4. Each value is divided by a sum holding
// only itself, so the result does not depend on the input.
TEST(Softmax, SingleElementAxis) {
  // 1 exactly with a division, the refined estimate of 1 otherwise.
  const std::vector<float> x = test::RandomFloats(16, 32, -3.0f, 3.0f);
  std::vector<float> out(16);
  softmax_basic(x.data(), out.data(), 1, 8, 2);
  for (float v : out) EXPECT_EQ(v, 1.0f);
  softmax_inner1_small_axis(x.data(), out.data(), 16, 1);
  for (float v : out) EXPECT_EQ(v, 1.0f);
  softmax_inner4(x.data(), out.data(), 1, 4, 4);
  // This is 1 - 2^-18, about 3.8e-6 below 1. The exact comparison pins the estimate's refinement,
  // since another result close to 1 could still pass the 1e-5 tolerance above.
  for (float v : out) EXPECT_EQ(v, 0.999996185302734375f);
  softmax_inner8(x.data(), out.data(), 1, 8, 2);
  for (float v : out) EXPECT_EQ(v, 0.999996185302734375f);
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

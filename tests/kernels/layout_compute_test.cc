// The layout kernels against a plain index loop: NCHW -> NHWC and back, for
// floats and int8, over shapes with one channel, odd extents, a single
// element and a plane larger than the routines' blocks; the round trip is the
// identity; other ranks share the input's storage and warn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/kernels/kernel_runner.h"
#include "operators/params/io.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using operators::LayoutParam;

// Runs the layout kernels in both directions and compares each result bit for bit with a copy made
// by nested loops over the shape's extents. One templated check serves both element types: the
// data generator is picked by type, and the registry aliases arrive in a small record. The forward
// output is the backward kernel's input, so the order of the launches matters. Further tests cover
// ranks other than four, where output and input share memory, and a tensor of the wrong element
// type.
struct Shape {
  int64_t n, c, h, w;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {2, 3, 4, 5}, {1, 1, 8, 8}, {1, 1, 1, 1}, {1, 16, 3, 3}, {3, 7, 5, 3},
      {1, 9, 1, 17}, {2, 33, 6, 7}, {1, 4, 8, 2}};
  return shapes;
}

// Index of (n, c, h, w) in NCHW and NHWC order.
int64_t Nchw(const Shape& s, int64_t n, int64_t c, int64_t h, int64_t w) {
  // For the shape {2, 3, 4, 5}, element (0, 1, 2, 3) is at (1 * 4 + 2) * 5 + 3 = 33 here and at (2
  // * 5 + 3) * 3 + 1 = 40 in NHWC order.
  return ((n * s.c + c) * s.h + h) * s.w + w;
}
int64_t Nhwc(const Shape& s, int64_t n, int64_t c, int64_t h, int64_t w) {
  return ((n * s.h + h) * s.w + w) * s.c + c;
}

// The input in its own order moved into the other order.
template <typename T>
std::vector<T> Reference(const Shape& s, const std::vector<T>& in, bool to_nhwc) {
  // Both index functions map the loop's tuples one to one onto 0 .. size - 1, so each element of
  // out is written exactly once.
  std::vector<T> out(in.size());
  for (int64_t n = 0; n < s.n; ++n)
    for (int64_t c = 0; c < s.c; ++c)
      for (int64_t h = 0; h < s.h; ++h)
        for (int64_t w = 0; w < s.w; ++w) {
          if (to_nhwc) {
            out[Nhwc(s, n, c, h, w)] = in[Nchw(s, n, c, h, w)];
          } else {
            out[Nchw(s, n, c, h, w)] = in[Nhwc(s, n, c, h, w)];
          }
        }
  return out;
}

// The general template has no body; an element type needs its own specialisation before
// CheckBothDirections can use it.
template <typename T>
std::vector<T> Data(size_t n, uint32_t seed);
template <>
std::vector<float> Data<float>(size_t n, uint32_t seed) {
  return test::RandomFloats(n, seed, -100.f, 100.f);
}
template <>
std::vector<int8_t> Data<int8_t>(size_t n, uint32_t seed) {
  std::vector<int8_t> v;
  // The generator yields floats; integers from -128 to 127 convert to int8 exactly, so the
  // extremes of the type can be used.
  for (float f : test::SmallInts(n, seed, -128, 127)) v.push_back(static_cast<int8_t>(f));
  return v;
}

struct Kernel {
  PrecisionType precision;
  std::string to_nhwc;
  std::string to_nchw;
};

// Takes each shape through three comparisons: forward against the loop, backward on the forward
// result, and backward on fresh data. The last one is needed because two kernels with matching
// errors could still undo each other.
template <typename T>
void CheckBothDirections(const Kernel& k) {
  test::ScopedDevice dev;
  uint32_t seed = 1;
  for (const char* op : {"layout", "layout_once"}) {
    for (const Shape& s : Shapes()) {
      SCOPED_TRACE(std::string(op) + " " + DDim({s.n, s.c, s.h, s.w}).ToString());
      const int64_t count = s.n * s.c * s.h * s.w;
      // The seed advances twice per shape, so the NCHW input and the later NHWC input differ.
      const std::vector<T> in = Data<T>(static_cast<size_t>(count), ++seed);
      TensorZent x, mid, back;
      test::SetTensor(&x, {s.n, s.c, s.h, s.w}, in);
      LayoutParam forward;
      forward.x = &x;
      forward.y = &mid;
      auto to_nhwc = test::ArmKernel(op, k.precision, forward, k.to_nhwc);
      // A failed ASSERT returns from this function, so a missing kernel is reported and not
      // launched through a null pointer.
      ASSERT_NE(to_nhwc, nullptr);
      const std::vector<T> got = test::RunAtThreadCounts<T>(dev, [&] {
        to_nhwc->Launch();
        return test::Values<T>(mid);
      });
      // mid was never sized by the test, so its dims, precision, target and byte count all come
      // from the kernel.
      EXPECT_EQ(mid.dims(), DDim({s.n, s.h, s.w, s.c}));
      EXPECT_EQ(mid.precision(), PrecisionTypeTrait<T>::Type());
      EXPECT_EQ(mid.target(), TargetType::kARM);
      EXPECT_EQ(mid.memory_size(), static_cast<size_t>(count) * sizeof(T));
      EXPECT_TRUE(test::BitEqual(Reference(s, in, true), got));

      LayoutParam backward;
      backward.x = &mid;
      backward.y = &back;
      auto to_nchw = test::ArmKernel(op, k.precision, backward, k.to_nchw);
      ASSERT_NE(to_nchw, nullptr);
      const std::vector<T> round = test::RunAtThreadCounts<T>(dev, [&] {
        to_nchw->Launch();
        return test::Values<T>(back);
      });
      EXPECT_EQ(back.dims(), x.dims());
      EXPECT_TRUE(test::BitEqual(in, round));
      // The NHWC -> NCHW kernel on its own against the loop, from a fresh
      // NHWC input.
      const std::vector<T> nhwc = Data<T>(static_cast<size_t>(count), ++seed);
      test::SetTensor(&mid, {s.n, s.h, s.w, s.c}, nhwc);
      // The kernel's record points at mid, so this launch sees the refilled values without being
      // bound again.
      to_nchw->Launch();
      EXPECT_TRUE(test::BitEqual(Reference(s, nhwc, false), test::Values<T>(back)));
    }
  }
}

TEST(LayoutCompute, FloatMatchesTheIndexLoop) {
  CheckBothDirections<float>({PrecisionType::kFloat, "nchw2nhwc", "nhwc2nchw"});
}

TEST(LayoutCompute, Int8MatchesTheIndexLoop) {
  CheckBothDirections<int8_t>({PrecisionType::kInt8, "int8_nchw2nhwc", "int8_nhwc2nchw"});
}

TEST(LayoutCompute, OtherRanksShareTheInputAndWarn) {
  const std::vector<std::pair<std::string, std::string>> kernels = {
      {"nchw2nhwc", "NCHW to NHWC should guarantee that the input dims should be 4, but received "},
      {"nhwc2nchw", "NHWC to NCHW should guarantee that the input dims should be 4, but received "}};
  for (const auto& k : kernels) {
    for (const std::vector<int64_t>& dims :
         std::vector<std::vector<int64_t>>{{6, 7}, {2, 3, 4, 5, 1}}) {
      SCOPED_TRACE(k.first + " " + DDim(dims).ToString());
      TensorZent x, y;
      int64_t count = 1;
      for (int64_t d : dims) count *= d;
      test::SetTensor(&x, dims, test::SmallInts(static_cast<size_t>(count), 3));
      LayoutParam p;
      p.x = &x;
      p.y = &y;
      test::LogRecorder log;
      test::ArmKernel("layout", PrecisionType::kFloat, p, k.first)->Launch();
      // The message ends with the rank received, 2 or 5 here.
      EXPECT_TRUE(log.Contains(k.second + std::to_string(dims.size())));
      EXPECT_EQ(y.dims(), x.dims());
      EXPECT_EQ(y.data<float>(), x.data<float>());
      // Writing through x after the launch and reading through y shows that y is a view of the
      // same storage and not a copy.
      x.mutable_data<float>()[1] = 42.f;
      EXPECT_EQ(y.data<float>()[1], 42.f);
    }
  }
}

// Eight int8 elements take 8 bytes, while the float kernel needs 8 * 4 = 32 for the same dims. The
// braces in the pattern are escaped by hand because EXPECT_DEATH takes a regular expression.
TEST(LayoutComputeDeathTest, AKernelRefusesElementsOfAnotherType) {
  TensorZent x, y;
  test::SetTensor<int8_t>(&x, {1, 2, 2, 2}, std::vector<int8_t>(8, 1));
  LayoutParam p;
  p.x = &x;
  p.y = &y;
  EXPECT_DEATH(test::ArmKernel("layout", PrecisionType::kFloat, p, "nchw2nhwc")->Launch(),
               "x \\{1,2,2,2\\} holds fewer bytes than its elements of 4 bytes");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// Three-dimensional padding in its four modes and two layouts against a
// plain index map, with the row example, zero pads, NDHWC with three
// channels, equal results at 1, 3 and 4 threads, and the unknown mode.
#include "backends/host/math/pad3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/tensor.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using host::math::pad3d_ncdhw_func;
using host::math::pad3d_ndhwc_func;

// Extents in n, c, d, h, w order for both layouts; Pad and Reference reorder them for NDHWC.
struct Volume {
  int n, c, d, h, w;
};
// front, back, top, bottom, left, right.
struct Pads {
  int f, b, t, bo, l, r;
};

// The input coordinate of output coordinate o, or -1 for a constant pad.
int64_t Map(int mode, int64_t o, int64_t p, int64_t e) {
  // v is the coordinate relative to the input: negative in the leading pad, e or more in the
  // trailing one.
  const int64_t v = o - p;
  switch (mode) {
    case 0:
      return v < 0 || v >= e ? -1 : v;
    case 1:
      // The first term mirrors around element 0, the second around element e - 1. For e 3, v from
      // -2 to 4 gives 2, 1, 0, 1, 2, 1, 0. Pads must be below e: a trailing pad of 3 would reach v
      // 5 and give -1, which Reference takes for a constant pad.
      return std::min(std::abs(v), 2 * (e - 1) - std::abs(v));
    case 2:
      // Clamping to 0 and e - 1 repeats the nearest edge element for any pad length.
      return std::min(std::max<int64_t>(v, 0), e - 1);
    default:
      // The remainder of a negative number is negative or zero in C++, so e is added before the
      // second remainder. For e 3, v -2 gives -2, then 1, which is the second element. Pads longer
      // than the extent wrap again.
      return ((v % e) + e) % e;
  }
}

// Walks the output in its storage order and appends, so the loop nesting alone sets the output
// layout and no output index is needed.
std::vector<float> Reference(const std::vector<float>& in, const Volume& s, const Pads& p, int mode,
                             bool ndhwc, float value) {
  const int od = s.d + p.f + p.b, oh = s.h + p.t + p.bo, ow = s.w + p.l + p.r;
  std::vector<float> out;
  auto at = [&](int n, int c, int64_t z, int64_t y, int64_t x) {
    // One negative coordinate is enough to make the element a constant, so corners and edges of
    // the volume are filled too.
    if (z < 0 || y < 0 || x < 0) return value;
    return ndhwc ? in[static_cast<size_t>((((n * s.d + z) * s.h + y) * s.w + x) * s.c + c)]
                 : in[static_cast<size_t>((((n * s.c + c) * s.d + z) * s.h + y) * s.w + x)];
  };
  for (int n = 0; n < s.n; ++n) {
    // NDHWC has the channel as the innermost loop, NCDHW as the outermost one within a batch item.
    if (ndhwc) {
      for (int z = 0; z < od; ++z)
        for (int y = 0; y < oh; ++y)
          for (int x = 0; x < ow; ++x)
            for (int c = 0; c < s.c; ++c)
              out.push_back(
                  at(n, c, Map(mode, z, p.f, s.d), Map(mode, y, p.t, s.h), Map(mode, x, p.l, s.w)));
    } else {
      for (int c = 0; c < s.c; ++c)
        for (int z = 0; z < od; ++z)
          for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x)
              out.push_back(
                  at(n, c, Map(mode, z, p.f, s.d), Map(mode, y, p.t, s.h), Map(mode, x, p.l, s.w)));
    }
  }
  return out;
}

// Builds fresh tensors on every call, so no run can see another's output and it can be repeated at
// each thread count. The pad functions take the pairs as height, width, depth, while Pads lists
// depth first.
std::vector<float> Pad(const std::vector<float>& in, const Volume& s, const Pads& p, int mode,
                       bool ndhwc, float value) {
  const int od = s.d + p.f + p.b, oh = s.h + p.t + p.bo, ow = s.w + p.l + p.r;
  TensorZent x, out;
  if (ndhwc) {
    x.Resize({s.n, s.d, s.h, s.w, s.c});
    out.Resize({s.n, od, oh, ow, s.c});
  } else {
    x.Resize({s.n, s.c, s.d, s.h, s.w});
    out.Resize({s.n, s.c, od, oh, ow});
  }
  std::copy(in.begin(), in.end(), x.mutable_data<float>());
  (ndhwc ? pad3d_ndhwc_func : pad3d_ncdhw_func)(x, &out, s.n, s.c, s.d, s.h, s.w, od, oh, ow, mode,
                                                {p.t, p.bo}, {p.l, p.r}, {p.f, p.b}, value);
  // The output was only resized here, so its float type must come from the pad function.
  EXPECT_EQ(out.precision(), PrecisionType::kFloat);
  return std::vector<float>(out.data<float>(), out.data<float>() + out.numel());
}

TEST(Pad3d, ModesLayoutsAndThreads) {
  const std::vector<Volume> shapes = {
      {1, 1, 1, 1, 3}, {2, 3, 2, 3, 4}, {1, 3, 3, 5, 7}, {3, 2, 4, 2, 5}, {1, 1, 1, 1, 1}};
  const std::vector<Pads> pads = {
      {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 2, 2}, {0, 1, 2, 0, 0, 3}};
  test::ScopedDevice dev;
  for (bool ndhwc : {false, true}) {
    // Modes are 0 constant, 1 reflect, 2 edge and 3 wrap, as in Map.
    for (int mode : {0, 1, 2, 3}) {
      for (const Volume& s : shapes) {
        for (const Pads& p : pads) {
          // Reflect needs every pad below its extent.
          if (mode == 1 &&
              (p.f >= s.d || p.b >= s.d || p.t >= s.h || p.bo >= s.h || p.l >= s.w || p.r >= s.w)) {
            // Zero pads pass even at extent 1. Volume {1, 1, 1, 1, 3} with one plane in front is
            // skipped, since a depth of 1 has no second plane to mirror.
            continue;
          }
          SCOPED_TRACE(::testing::Message()
                       << "ndhwc " << ndhwc << " mode " << mode << " shape " << s.n << "," << s.c
                       << "," << s.d << "," << s.h << "," << s.w << " pads " << p.f << p.b << p.t
                       << p.bo << p.l << p.r);
          const std::vector<float> in =
              test::SmallInts(static_cast<size_t>(s.n * s.c * s.d * s.h * s.w), 7, -50, 50);
          const std::vector<float> got =
              test::RunAtThreadCounts<float>(dev, [&] { return Pad(in, s, p, mode, ndhwc, 1.5f); });
          EXPECT_TRUE(test::BitEqual(Reference(in, s, p, mode, ndhwc, 1.5f), got));
        }
      }
    }
  }
}

// The expected rows are written by hand and so do not depend on Map. In mode 3 the source indices
// are 1, 2, 0, 1, 2, 0, 1, which read 2, 3, 1, 2, 3, 1, 2.
TEST(Pad3d, OneRowInEveryMode) {
  const std::vector<float> row = {1, 2, 3};  // a, b, c
  const Volume s{1, 1, 1, 1, 3};
  const Pads p{0, 0, 0, 0, 2, 2};
  EXPECT_EQ(Pad(row, s, p, 1, false, 0), std::vector<float>({3, 2, 1, 2, 3, 2, 1}));
  EXPECT_EQ(Pad(row, s, p, 2, false, 0), std::vector<float>({1, 1, 1, 2, 3, 3, 3}));
  EXPECT_EQ(Pad(row, s, p, 3, false, 0), std::vector<float>({2, 3, 1, 2, 3, 1, 2}));
  EXPECT_EQ(Pad(row, s, p, 0, false, 1.5f), std::vector<float>({1.5f, 1.5f, 1, 2, 3, 1.5f, 1.5f}));
}

TEST(Pad3d, ThreeChannelsLastMoveWholePixels) {
  // One row of two pixels with three channels, padded one pixel on the left.
  const std::vector<float> in = {1, 2, 3, 4, 5, 6};
  const Volume s{1, 3, 1, 1, 2};
  const Pads p{0, 0, 0, 0, 1, 0};
  // The pad must repeat the whole first pixel {1, 2, 3}. Repeating just the first float would give
  // {1, 1, 1}.
  EXPECT_EQ(Pad(in, s, p, 2, true, 0), std::vector<float>({1, 2, 3, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Pad(in, s, p, 0, true, 9), std::vector<float>({9, 9, 9, 1, 2, 3, 4, 5, 6}));
}

// Calls the function directly, because Pad would go on to check and read an output this mode does
// not promise.
TEST(Pad3d, AnUnknownModeOnlyLogs) {
  for (int mode : {4, -1}) {
    // A new recorder for each mode keeps the messages of the two calls apart.
    test::LogRecorder log;
    TensorZent x, out;
    x.Resize({1, 1, 1, 1, 2});
    // Gives the input storage; its values do not matter here.
    x.mutable_data<float>();
    out.Resize({1, 1, 1, 1, 2});
    pad3d_ncdhw_func(x, &out, 1, 1, 1, 1, 2, 1, 1, 2, mode, {0, 0}, {0, 0}, {0, 0}, 0.f);
    EXPECT_TRUE(log.Contains("ERROR: unknown pad mode " + std::to_string(mode)));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

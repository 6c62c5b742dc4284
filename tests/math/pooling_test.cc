// Pooling routines against naive window loops, over a table of cases that
// reaches every fixed-window routine, the global ones and the generic one,
// asserting which routine each case is dispatched to.
#include "backends/arm/math/pooling/pooling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using R = PoolingRoutine;

// Checks the pooling dispatcher and the routine it picks against slow window loops built from the
// same table row. OutputSize derives the output shape from a case, ArgsOf packs both for the
// library, and RefFixed or RefBasic supply the window and divisor rules that PoolPlanes applies.
// The reference follows the routine actually chosen, because fixed and generic routines count
// trailing padding differently in inclusive averages. Later tests call the library directly for
// infinite values, one-row inputs and rejected arguments.
struct PoolCase {
  int hin, win;
  // ksize and strides are {rows, columns}: entry 0 goes with hin and entry 1 with win.
  std::vector<int> ksize, strides, pads;  // pads {top, bottom, left, right}
  bool ceil_mode;
  std::string type;
  // True divides an average by the input cells under the window only; false also counts padding,
  // by rules that differ between RefFixed and RefBasic.
  bool exclusive;
  bool global;
  // When set, ksize holds the wanted output size, not a window size.
  bool adaptive;
  R expect;
};

// Six planes per case, so a wrong step from one plane to the next shows up in the comparison.
constexpr int kNum = 2, kChannels = 3;

// Takes hout and wout as given and does not derive them. Here global comes before exclusive, while
// PoolCase has them the other way round; both are bool, so a swapped call would still compile.
PoolingArgs Args(int num, int channels, int hin, int win, int hout, int wout,
                 std::vector<int> ksize, std::vector<int> strides, std::vector<int> pads,
                 const std::string& type, bool global = false, bool exclusive = true,
                 bool adaptive = false, bool ceil_mode = false) {
  PoolingArgs a;
  a.num = num;
  a.chin = a.chout = channels;
  a.hin = hin;
  a.win = win;
  a.hout = hout;
  a.wout = wout;
  // Vector lengths are not checked here, which lets the death test pass a ksize with a single
  // entry.
  a.ksize = std::move(ksize);
  a.strides = std::move(strides);
  a.paddings = std::move(pads);
  a.pooling_type = type;
  a.global_pooling = global;
  a.exclusive = exclusive;
  a.adaptive = adaptive;
  a.ceil_mode = ceil_mode;
  return a;
}

// Fixes the batch at kNum by kChannels, the sizes PoolPlanes walks, so input and output buffers
// must be sized from the same constants.
PoolingArgs ArgsOf(const PoolCase& c, int hout, int wout) {
  return Args(kNum, kChannels, c.hin, c.win, hout, wout, c.ksize, c.strides, c.pads, c.type,
              c.global, c.exclusive, c.adaptive, c.ceil_mode);
}

void OutputSize(const PoolCase& c, int* hout, int* wout) {
  // The global flag wins over adaptive, as in RefBasic. A kernel covering the input without the
  // flag needs no branch: 7 rows under a 7-row kernel give (7 - 7) / 1 + 1 = 1.
  if (c.global) {
    *hout = *wout = 1;
  } else if (c.adaptive) {
    *hout = c.ksize[0];
    *wout = c.ksize[1];
  } else {
    // Adding stride - 1 before the integer division rounds it up. For 17 rows, kernel 2 and stride
    // 2, ceil mode gives (17 - 2 + 1) / 2 + 1 = 9, floor mode 15 / 2 + 1 = 8.
    const int ch = c.ceil_mode ? c.strides[0] - 1 : 0, cw = c.ceil_mode ? c.strides[1] - 1 : 0;
    *hout = (c.hin + c.pads[0] + c.pads[1] - c.ksize[0] + ch) / c.strides[0] + 1;
    *wout = (c.win + c.pads[2] + c.pads[3] - c.ksize[1] + cw) / c.strides[1] + 1;
  }
}

// A window [start, start + size) along one axis.
struct Range {
  int lo, hi;
  // Clipping a window that starts past the input can leave hi below lo, as {17, 16}; that counts
  // as empty, not as -1.
  int count() const { return std::max(hi - lo, 0); }
};
// Intersects the window with [lo, hi). A 3-wide window starting at -1 over 9 cells becomes {0, 2},
// two valid cells.
Range Clip(int start, int size, int lo, int hi) {
  return {std::max(start, lo), std::min(start + size, hi)};
}

// The plane of one channel: window cells give the maximum or the sum over
// the divisor.
template <typename Window>
std::vector<double> PoolPlanes(const std::vector<float>& in, const PoolCase& c, int hout, int wout,
                               Window window) {
  // Anything but "max" is averaged here; unknown types are left to the tests that expect them to
  // be refused.
  const bool is_max = c.type == "max";
  std::vector<double> out;
  for (int p = 0; p < kNum * kChannels; ++p) {
    // Planes lie back to back and are pooled independently, so one index covers both batch and
    // channel.
    const float* plane = in.data() + p * c.hin * c.win;
    for (int h = 0; h < hout; ++h) {
      for (int w = 0; w < wout; ++w) {
        Range rows, cols;
        // The window callback has to set this before an average is taken; the maximum never reads
        // it.
        double divisor;
        window(h, w, &rows, &cols, &divisor);
        // A window wholly in the padding yields 0, not -inf or 0 / 0. With 1x1 windows, stride 2
        // and one trailing pad column, a 16-wide input has nine outputs, and the last window
        // starts at 16, past the final cell.
        if (rows.count() == 0 || cols.count() == 0) {
          out.push_back(0);
          continue;
        }
        // Starting a maximum from 0 would hide the answer on an all-negative plane.
        double v = is_max ? -std::numeric_limits<double>::infinity() : 0;
        for (int y = rows.lo; y < rows.hi; ++y) {
          for (int x = cols.lo; x < cols.hi; ++x) {
            // Widening to double keeps the reference sum more precise than the float routine under
            // test and loses nothing for a maximum.
            const double cell = plane[y * c.win + x];
            v = is_max ? std::max(v, cell) : v + cell;
          }
        }
        out.push_back(is_max ? v : v / divisor);
      }
    }
  }
  return out;
}

// The fixed-window routines: window rows and columns inside the input; an
// inclusive average also counts the leading padding and the given trailing
// padding.
std::vector<double> RefFixed(const std::vector<float>& in, const PoolCase& c, int hout, int wout) {
  // One kernel, stride and leading padding serve both axes, so this reference fits only square
  // windows with equal strides and equal top and left padding. The trailing paddings are read
  // separately below.
  const int k = c.ksize[0], s = c.strides[0], p = c.pads[0];
  return PoolPlanes(in, c, hout, wout, [&](int h, int w, Range* rows, Range* cols, double* div) {
    *rows = Clip(s * h - p, k, 0, c.hin);
    *cols = Clip(s * w - p, k, 0, c.win);
    // Take 9 rows, 2x2 windows, stride 2 and one trailing pad row: the last window starts at 8 and
    // holds one input row, so it counts 1 row when exclusive and 2 when inclusive. With 17 rows
    // and no padding, the overhang that ceil mode allows is not counted, and the inclusive count
    // is 1 as well.
    if (c.exclusive) {
      *div = rows->count() * cols->count();
    } else {
      *div = Clip(s * h - p, k, -p, c.hin + c.pads[1]).count() *
             Clip(s * w - p, k, -p, c.win + c.pads[3]).count();
    }
  });
}

// The generic routine: adaptive windows; an inclusive average extends the
// bottom and right edges by the top and left paddings.
std::vector<double> RefBasic(const std::vector<float>& in, const PoolCase& c, int hout, int wout) {
  // Only the leading paddings enter the window arithmetic; the trailing ones act solely through
  // the output size.
  const int kh = c.ksize[0], kw = c.ksize[1], top = c.pads[0], left = c.pads[2];
  return PoolPlanes(in, c, hout, wout, [&](int h, int w, Range* rows, Range* cols, double* div) {
    // The whole plane is the window and the divisor in both averaging modes. Returning early keeps
    // kernel and paddings out of the result.
    if (c.global) {
      *rows = {0, c.hin};
      *cols = {0, c.win};
      *div = c.hin * c.win;
      return;
    }
    // Output h covers floor(h * hin / hout) up to ceil((h + 1) * hin / hout). Ten rows into four
    // gives rows 0 to 2 for h = 0 and 2 to 4 for h = 1, so neighbouring windows may share a row.
    if (c.adaptive) {
      *rows = {int(std::floor(double(h * c.hin) / hout)),
               int(std::ceil(double((h + 1) * c.hin) / hout))};
      *cols = {int(std::floor(double(w * c.win) / wout)),
               int(std::ceil(double((w + 1) * c.win) / wout))};
    } else {
      *rows = Clip(h * c.strides[0] - top, kh, 0, c.hin);
      *cols = Clip(w * c.strides[1] - left, kw, 0, c.win);
    }
    // The lower bound of 1 keeps the divisor non-zero for an empty window, which PoolPlanes
    // answers with 0 before dividing.
    if (c.exclusive) {
      *div = std::max(rows->count() * cols->count(), 1);
      return;
    }
    // A window that stops short of the bottom or right edge counts the full kernel on that axis,
    // leading padding included.
    int bh = kh, bw = kw;
    if (cols->hi == c.win) {
      bw = std::min(cols->lo + kw, c.win + left) - cols->lo;
      // lo was clipped to 0, so a window overrunning both ends has lost its left padding. With
      // width 3, kernel 5 and left padding 1, min(5, 4) - 0 gives 4, and adding 1 restores the
      // full 5.
      if (cols->lo < left && cols->lo + kw > c.win + left) bw += left;
    }
    if (rows->hi == c.hin) {
      // For 11 rows, kernel 4, stride 3 and top padding 2, the last window starts at row 10 and
      // counts min(14, 13) - 10 = 3 rows: one of input and two of padding, although the bottom
      // padding given is 1.
      bh = std::min(rows->lo + kh, c.hin + top) - rows->lo;
      if (rows->lo < top && rows->lo + kh > c.hin + top) bh += top;
    }
    *div = bh * bw;
  });
}

// The rows must together reach every entry of kPoolingRoutines, so a new routine needs a row here
// and the last row of an old one cannot go. Dispatch also depends on input size: 2x2 windows with
// stride 2 are expected in the fixed routine at 16x16 but in the generic one at 8x8.
std::vector<PoolCase> Cases() {
  const std::vector<int> p0 = {0, 0, 0, 0}, p1 = {1, 1, 1, 1}, p2 = {2, 2, 2, 2};
  const std::vector<int> k1 = {1, 1}, k2 = {2, 2}, k3 = {3, 3}, k5 = {5, 5}, k7 = {7, 7};
  const std::vector<int> s1 = {1, 1}, s2 = {2, 2};
  // hin, win, ksize, strides, pads, ceil, type, exclusive, global, adaptive, routine
  return {
      {9, 9, k1, s2, p0, false, "max", true, false, false, R::k1x1s2p0Max},
      {4, 10, k1, s2, p0, true, "max", true, false, false, R::k1x1s2p0Max},
      {15, 15, k1, s2, p0, false, "max", true, false, false, R::k1x1s2p0Max},
      {9, 16, k1, s2, {0, 1, 0, 1}, false, "max", true, false, false, R::k1x1s2p0Max},
      {9, 9, k1, s2, p0, false, "avg", true, false, false, R::kBasic},
      {16, 16, k2, s2, p0, false, "max", true, false, false, R::k2x2s2p0Max},
      {16, 16, k2, s2, p0, false, "avg", true, false, false, R::k2x2s2p0Avg},
      {17, 17, k2, s2, p0, true, "max", false, false, false, R::k2x2s2p0Max},
      {17, 17, k2, s2, p0, true, "avg", false, false, false, R::k2x2s2p0Avg},
      {9, 18, k2, s2, {0, 1, 0, 1}, true, "avg", false, false, false, R::k2x2s2p0Avg},
      {9, 18, k2, s2, {0, 1, 0, 1}, true, "avg", true, false, false, R::k2x2s2p0Avg},
      {16, 16, k2, s2, p1, false, "max", true, false, false, R::k2x2s2p1Max},
      {16, 16, k2, s2, p1, false, "avg", true, false, false, R::k2x2s2p1Avg},
      {16, 16, k2, s2, p1, false, "avg", false, false, false, R::k2x2s2p1Avg},
      {16, 16, k2, s2, {1, 0, 1, 0}, true, "avg", false, false, false, R::k2x2s2p1Avg},
      {11, 9, k2, s2, p1, true, "max", true, false, false, R::k2x2s2p1Max},
      {9, 9, k3, s1, p1, false, "max", true, false, false, R::k3x3s1p1Max},
      {9, 9, k3, s1, p1, false, "avg", true, false, false, R::k3x3s1p1Avg},
      {9, 9, k3, s1, p1, false, "avg", false, false, false, R::k3x3s1p1Avg},
      {5, 7, k3, s1, p1, false, "max", true, false, false, R::k3x3s1p1Max},
      {12, 16, k3, s1, p1, false, "avg", true, false, false, R::k3x3s1p1Avg},
      {10, 13, k3, s1, p0, false, "max", true, false, false, R::k3x3s1p0Max},
      {10, 13, k3, s1, p0, false, "avg", true, false, false, R::k3x3s1p0Avg},
      {8, 8, k3, s2, p1, false, "max", true, false, false, R::k3x3s2p1Max},
      {8, 8, k3, s2, p1, false, "avg", false, false, false, R::k3x3s2p1Avg},
      {17, 17, k3, s2, p1, false, "avg", true, false, false, R::k3x3s2p1Avg},
      {16, 16, k3, s2, p1, true, "max", true, false, false, R::k3x3s2p1Max},
      {16, 16, k3, s2, p1, true, "avg", true, false, false, R::k3x3s2p1Avg},
      {16, 16, k3, s2, p1, true, "avg", false, false, false, R::k3x3s2p1Avg},
      {9, 9, k3, s2, p0, false, "max", true, false, false, R::k3x3s2p0Max},
      {9, 9, k3, s2, p0, false, "avg", true, false, false, R::k3x3s2p0Avg},
      {11, 19, k3, s2, p0, true, "max", true, false, false, R::k3x3s2p0Max},
      {11, 19, k3, s2, p0, true, "avg", false, false, false, R::k3x3s2p0Avg},
      {5, 5, k3, s2, p0, false, "avg", true, false, false, R::k3x3s2p0Avg},
      {4, 4, k5, s1, p2, false, "max", true, false, false, R::k5x5s1p2Max},
      {12, 12, k5, s1, p2, false, "max", true, false, false, R::k5x5s1p2Max},
      {1, 3, k5, s1, p2, false, "max", true, false, false, R::k5x5s1p2Max},
      {12, 12, k5, s1, p2, false, "avg", true, false, false, R::kBasic},
      // Global: by the flag (paddings ignored) or a kernel covering the input.
      {6, 7, k3, s1, p1, false, "max", true, true, false, R::kGlobalMax},
      {6, 7, k3, s1, p1, false, "avg", true, true, false, R::kGlobalAvg},
      {7, 7, k7, s1, p0, false, "max", true, false, false, R::kGlobalMax},
      {7, 7, k7, s1, p0, false, "avg", true, false, false, R::kGlobalAvg},
      // Adaptive runs take the generic routine whatever their window.
      {7, 7, k7, s1, p0, false, "max", true, false, true, R::kBasic},
      {7, 7, k7, s1, p0, false, "avg", true, false, true, R::kBasic},
      {9, 9, k3, s2, p0, false, "avg", true, false, true, R::kBasic},
      {9, 9, k3, s1, p1, false, "max", true, false, true, R::kBasic},
      {10, 9, {4, 3}, s1, p0, false, "avg", false, false, true, R::kBasic},
      // Windows no fixed routine takes.
      {8, 8, k2, s2, p0, false, "max", true, false, false, R::kBasic},
      {8, 8, k2, s2, p1, true, "avg", false, false, false, R::kBasic},
      {9, 9, k3, s2, {1, 0, 1, 0}, false, "max", true, false, false, R::kBasic},
      {3, 9, k3, s1, p1, false, "avg", true, false, false, R::kBasic},
      {9, 9, k3, {2, 1}, p1, false, "max", true, false, false, R::kBasic},
      {11, 10, {4, 4}, {3, 3}, {2, 1, 2, 1}, true, "avg", false, false, false, R::kBasic},
      {11, 10, {4, 4}, {3, 3}, {2, 1, 2, 1}, true, "avg", true, false, false, R::kBasic},
      {11, 10, {3, 2}, {2, 3}, {1, 0, 0, 1}, false, "max", true, false, false, R::kBasic},
  };
}

// Labels a failing case. Only the row stride is printed, so the case with strides {2, 1} reads as
// s2.
std::string Describe(const PoolCase& c) {
  return std::to_string(c.hin) + "x" + std::to_string(c.win) + " k" + std::to_string(c.ksize[0]) +
         "x" + std::to_string(c.ksize[1]) + " s" + std::to_string(c.strides[0]) + " p{" +
         std::to_string(c.pads[0]) + "," + std::to_string(c.pads[1]) + "," +
         std::to_string(c.pads[2]) + "," + std::to_string(c.pads[3]) + "} " + c.type +
         (c.ceil_mode ? " ceil" : "") + (c.exclusive ? " exclusive" : "") +
         (c.global ? " global" : "") + (c.adaptive ? " adaptive" : "");
}

TEST(Pooling, EveryRoutineAgainstNaiveWindows) {
  // Indexed by the enum's value, which must therefore stay below kPoolingRoutineCount.
  std::vector<bool> reached(kPoolingRoutineCount, false);
  for (const PoolCase& c : Cases()) {
    int hout, wout;
    OutputSize(c, &hout, &wout);
    const PoolingArgs args = ArgsOf(c, hout, wout);
    const R routine = choose_pooling_routine(args);
    // Comparing names makes a failure readable. The check does not stop the test, so a wrongly
    // dispatched routine is still run and compared with the reference that suits it.
    EXPECT_STREQ(pooling_routine_name(routine), pooling_routine_name(c.expect)) << Describe(c);
    reached[static_cast<int>(routine)] = true;
    const size_t in_size = size_t(kNum) * kChannels * c.hin * c.win;
    // Mixed signs, and all negative so that padding must never win a maximum.
    for (int offset : {0, -20}) {
      std::vector<float> in = test::SmallInts(in_size, 21, -9, 9);
      // The second pass maps -9..9 to -20..-11, where a zero taken from padding would beat every
      // real cell.
      for (float& v : in) v = offset == 0 ? v : std::fabs(v) + offset;
      auto run = [&] {
        // 123 lies outside the input range, so an output cell the routine never writes shows up as
        // a mismatch.
        std::vector<float> out(size_t(kNum) * kChannels * hout * wout, 123.0f);
        run_pooling_routine(routine, in.data(), out.data(), args);
        return out;
      };
      const std::vector<float> out = run();
      const bool fixed =
          routine != R::kBasic && routine != R::kGlobalMax && routine != R::kGlobalAvg;
      PoolCase ref_case = c;
      // A covering kernel can select a global routine without the flag. Setting it in the copy
      // makes RefBasic use the whole plane too.
      ref_case.global = routine == R::kGlobalMax || routine == R::kGlobalAvg || c.global;
      const std::vector<double> want =
          fixed ? RefFixed(in, c, hout, wout) : RefBasic(in, ref_case, hout, wout);
      // A maximum is one of the inputs, or 0 for an empty window, so it must match bit for bit. An
      // average may be rounded differently, for instance by multiplying with a reciprocal, and
      // gets a tolerance.
      if (c.type == "max") {
        EXPECT_TRUE(test::BitEqual(std::vector<float>(want.begin(), want.end()), out))
            << Describe(c) << " offset " << offset;
      } else {
        EXPECT_TRUE(test::ExpectNear(want, out, 1e-6, 1e-6)) << Describe(c) << " offset " << offset;
      }
      SCOPED_TRACE(Describe(c));
      test::ScopedDevice dev;
      // Repeats the same closure under the harness's thread counts; each call fills a fresh output
      // vector.
      test::RunAtThreadCounts<float>(dev, run);
    }
  }
  // Runs after the whole table, since a routine may be reached by any of its rows.
  for (R r : kPoolingRoutines) {
    EXPECT_TRUE(reached[static_cast<int>(r)]) << pooling_routine_name(r) << " not reached";
  }
}

TEST(Pooling, GlobalPoolingSetsNoWindowOfItsOwn) {
  // An unpadded kernel of the input's size is global; adaptive runs and
  // padded kernels are not.
  auto runs_global = [](std::vector<int> k, std::vector<int> p, bool global, bool adaptive,
                        int win) {
    // Rows stay at 7 and the output at 1x1; kernel, paddings, the two flags and the width are what
    // vary.
    return pooling_runs_global(
        Args(1, 1, 7, win, 1, 1, k, {1, 1}, p, "max", global, true, adaptive));
  };
  EXPECT_TRUE(runs_global({7, 7}, {0, 0, 0, 0}, false, false, 7));
  // The flag alone is enough, whatever the kernel and paddings.
  EXPECT_TRUE(runs_global({3, 3}, {1, 1, 1, 1}, true, false, 7));
  EXPECT_FALSE(runs_global({7, 7}, {0, 0, 0, 0}, false, true, 7));
  EXPECT_FALSE(runs_global({7, 7}, {1, 1, 1, 1}, false, false, 7));
  // The kernel covers the 7 rows but not the 8 columns; both axes have to match.
  EXPECT_FALSE(runs_global({7, 7}, {0, 0, 0, 0}, false, false, 8));
  // Unknown types reach the generic routine, which rejects them.
  EXPECT_EQ(choose_pooling_routine(Args(1, 1, 16, 16, 8, 8, {2, 2}, {2, 2}, {0, 0, 0, 0}, "lp")),
            R::kBasic);
  // The global flag does not carry an unknown type past this rule.
  EXPECT_EQ(
      choose_pooling_routine(Args(1, 1, 16, 16, 1, 1, {2, 2}, {2, 2}, {0, 0, 0, 0}, "lp", true)),
      R::kBasic);
}

TEST(Pooling, GlobalRoutinesOnInfinitePlanes) {
  // A plane of -inf: the generic routine keeps it, the vector one starts
  // from -FLT_MAX. Averages: 1/(h*w) times the sum against a division.
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> in(2 * 17, -inf);
  // The second plane holds 17 to 33 with its maximum in the very last cell, so a routine that
  // dropped the tail would return at most 32.
  for (int i = 17; i < 34; ++i) in[i] = float(i);
  std::vector<float> basic(2), vec(2);
  const PoolingArgs args = Args(1, 2, 1, 17, 1, 1, {1, 17}, {1, 1}, {0, 0, 0, 0}, "max", true);
  pooling_basic(in.data(), basic.data(), args);
  pooling_global_max(in.data(), vec.data(), args);
  EXPECT_EQ(basic[0], -inf);
  // No cell exceeds the starting value, so the starting value itself comes out.
  EXPECT_EQ(vec[0], -FLT_MAX);
  EXPECT_EQ(basic[1], 33.0f);
  EXPECT_EQ(vec[1], 33.0f);
}

TEST(Pooling, FixedRoutinesOnSingleRowInputs) {
  // A 3x3 stride-1 exclusive average of a one-row input divides by the
  // valid columns only; the maximum never takes the padding.
  for (int win : {1, 2, 5, 9, 13}) {
    // The expected routine is a placeholder, because this test calls the 3x3 routines directly and
    // bypasses dispatch.
    PoolCase c{1, win, {3, 3}, {1, 1}, {1, 1, 1, 1}, false, "avg", true, false, false, R::kBasic};
    // All values are negative, so a padding zero let into the maximum would win.
    std::vector<float> in = test::SmallInts(size_t(kNum) * kChannels * win, 22, -9, -1);
    std::vector<float> out(in.size());
    // With padding 1 and stride 1 the output keeps the input's size. An end column divides by 2
    // once there are two columns, and a single column divides by 1.
    pooling3x3s1p1_avg(in.data(), out.data(), ArgsOf(c, 1, win));
    EXPECT_TRUE(test::ExpectNear(RefFixed(in, c, 1, win), out, 1e-6, 1e-6)) << win;
    // Changed before both the call and the reference, as each reads the type from the case.
    c.type = "max";
    pooling3x3s1p1_max(in.data(), out.data(), ArgsOf(c, 1, win));
    const std::vector<double> want = RefFixed(in, c, 1, win);
    EXPECT_TRUE(test::BitEqual(std::vector<float>(want.begin(), want.end()), out)) << win;
  }
}

TEST(PoolingDeathTest, UnsupportedType) {
  std::vector<float> in(16), out(4);
  EXPECT_DEATH(pooling_basic(in.data(), out.data(),
                             Args(1, 1, 4, 4, 2, 2, {2, 2}, {2, 2}, {0, 0, 0, 0}, "lp")),
               "unsupported pooling type: lp");
  // Type names are case-sensitive, and the global flag does not skip the check.
  EXPECT_DEATH(pooling_basic(in.data(), out.data(),
                             Args(1, 1, 4, 4, 1, 1, {4, 4}, {1, 1}, {0, 0, 0, 0}, "Max", true)),
               "unsupported pooling type: Max");
  // A short ksize is refused while the routine is being chosen, before any pooling runs.
  EXPECT_DEATH(choose_pooling_routine(Args(1, 1, 4, 4, 2, 2, {2}, {2, 2}, {0, 0, 0, 0}, "max")),
               "pooling ksize needs two entries");
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

// The ARM pool2d kernel, created through the registry, against naive
// window loops with the divisor rules, over a table that reaches every
// fixed-window routine, the global ones and the generic one, asserting the
// routine of each row; adaptive rows; 1, 3 and 4 threads bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/pooling/pooling.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "kernels/arm/pool_compute.h"
#include "operators/params/pool.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/op_harness.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using arm::math::PoolingRoutine;
using arm::math::pooling_routine_name;
using operators::PoolParam;
using R = PoolingRoutine;
using Pool = kernels::arm::PoolCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

// Two images of three channels make 6 planes per run, which the reference walks as one flat
// sequence.
constexpr int kNum = 2, kChannels = 3;

// One kernel configuration with the routine it has to select. The expected routine also steers
// OutputSize and RefPool, so a wrong entry changes the reference values as well as the routine
// check.
struct PoolRow {
  std::string label;
  std::string type;
  int hin, win;
  std::vector<int> ksize, strides, pads;  // pads {top, bottom, left, right}
  bool exclusive, ceil_mode, global, adaptive;
  R expect;
  // Rows that use -5 to -1 catch a maximum that starts from zero or counts padding as zero, since
  // zero would beat every real value.
  float lo = -1.f, hi = 1.f;  // input values
};

// The output extents the operator infers.
void OutputSize(const PoolRow& c, int* hout, int* wout) {
  // A window that covers the whole input counts as global through the expected routine even when
  // the flag is false, as in the 7x7 row.
  const bool global = c.global || c.expect == R::kGlobalMax || c.expect == R::kGlobalAvg;
  if (global) {
    *hout = *wout = 1;
  } else if (c.adaptive) {
    *hout = c.ksize[0];
    *wout = c.ksize[1];
  } else {
    // Adding stride - 1 before the division rounds up: height 9, window 2, stride 2 without pads
    // gives 7 / 2 + 1 = 4, and in ceil mode 8 / 2 + 1 = 5.
    const int eh = c.ceil_mode ? c.strides[0] - 1 : 0;
    const int ew = c.ceil_mode ? c.strides[1] - 1 : 0;
    *hout = (c.hin + c.pads[0] + c.pads[1] - c.ksize[0] + eh) / c.strides[0] + 1;
    *wout = (c.win + c.pads[2] + c.pads[3] - c.ksize[1] + ew) / c.strides[1] + 1;
  }
}

// Cells [lo, hi) of one axis.
struct Span {
  int lo, hi;
  // Clipping can leave lo above hi when a window starts past the input; that counts as no cells,
  // not as a negative number.
  int count() const { return std::max(hi - lo, 0); }
};

// Max or average of each window; an empty window gives 0. A non-exclusive
// average counts the window's positions inside the padded input, whose far
// edge extends by the trailing padding for the fixed-window routines and by
// the leading one for the generic routine.
std::vector<float> RefPool(const PoolRow& c, const std::vector<float>& in, int hout, int wout) {
  const bool global = c.expect == R::kGlobalMax || c.expect == R::kGlobalAvg;
  // The far edge matters for a non-exclusive average with uneven pads. In the narrow 2x2 row,
  // height 8 with top pad 1 and bottom pad 0, the last window covers rows 7 and 8. The generic
  // routine counts both and divides the corner by 4; the fixed-window rule stops at row 8 and
  // would divide by 1.
  const bool leading_edge = c.expect == R::kBasic;
  const int top = c.pads[0], left = c.pads[2];
  const int bottom = leading_edge ? top : c.pads[1];
  const int right = leading_edge ? left : c.pads[3];
  std::vector<float> out;
  for (int plane = 0; plane < kNum * kChannels; ++plane) {
    const float* p = in.data() + plane * c.hin * c.win;
    for (int ph = 0; ph < hout; ++ph) {
      for (int pw = 0; pw < wout; ++pw) {
        // The spans start as the whole plane, which is what the global routines pool; the branches
        // below narrow them for the other cases.
        Span rows{0, c.hin}, cols{0, c.win}, padded_rows = rows, padded_cols = cols;
        if (c.adaptive && !global) {
          // The start rounds down and the end rounds up, so bins can overlap: height 8 into 3
          // gives [0, 3), [2, 6) and [5, 8).
          rows = {ph * c.hin / hout, ((ph + 1) * c.hin + hout - 1) / hout};
          cols = {pw * c.win / wout, ((pw + 1) * c.win + wout - 1) / wout};
        } else if (!global) {
          const int h0 = ph * c.strides[0] - top, w0 = pw * c.strides[1] - left;
          // Only real cells are read, so padding cannot win a maximum or add to a sum.
          rows = {std::max(h0, 0), std::min(h0 + c.ksize[0], c.hin)};
          cols = {std::max(w0, 0), std::min(w0 + c.ksize[1], c.win)};
          // The same window clipped to the padded input instead; it is used for the divisor only,
          // not for reading.
          padded_rows = {std::max(h0, -top), std::min(h0 + c.ksize[0], c.hin + bottom)};
          padded_cols = {std::max(w0, -left), std::min(w0 + c.ksize[1], c.win + right)};
        }
        // Ceil mode can place a window wholly outside: height 4, window 1, stride 2 gives 3 rows,
        // and the third starts at row 4. Without this exit the first read below would leave the
        // plane and an average would divide by zero.
        if (rows.count() == 0 || cols.count() == 0) {
          out.push_back(0.f);
          continue;
        }
        // Starts from a cell of the window and not from zero, which keeps the result right when
        // all values are negative.
        float max = p[rows.lo * c.win + cols.lo];
        // Summing in double keeps the reference's own rounding well below the tolerance used for
        // averages.
        double sum = 0;
        for (int h = rows.lo; h < rows.hi; ++h) {
          for (int w = cols.lo; w < cols.hi; ++w) {
            max = std::max(max, p[h * c.win + w]);
            sum += p[h * c.win + w];
          }
        }
        int divisor = rows.count() * cols.count();
        // Adaptive and global averages divide by the real cells whatever the exclusive flag says.
        if (!c.exclusive && !global && !c.adaptive) {
          divisor = padded_rows.count() * padded_cols.count();
        }
        out.push_back(c.type == "max" ? max : static_cast<float>(sum / divisor));
      }
    }
  }
  return out;
}

// Goes through the registry, so registration, alias and op type are checked along with the kernel.
// The context is set here, before a caller launches the kernel.
std::unique_ptr<KernelBase> CreatePoolKernel() {
  std::vector<std::unique_ptr<KernelBase>> kernels = KernelCreatorRegistry::Global().Create(
      "pool2d", TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
  EXPECT_EQ(kernels.size(), 1u);
  // EXPECT_EQ does not stop the function, so an empty result has to leave before kernels[0] is
  // touched.
  if (kernels.empty()) return nullptr;
  EXPECT_EQ(kernels[0]->alias(), "def");
  EXPECT_EQ(kernels[0]->op_type(), "pool2d");
  kernels[0]->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  // The element is an lvalue and a unique_ptr cannot be copied, so ownership has to be moved out
  // of the vector explicitly.
  return std::move(kernels[0]);
}

// One run of the kernel on the row's input; the paddings list is shared
// with the caller, as with the operator.
struct PoolRun {
  // The param handed to the kernel holds the addresses of x and out, so a run has to stay in place
  // while its kernel is in use.
  TensorZent x, out;
  std::unique_ptr<KernelBase> kernel;
  std::shared_ptr<std::vector<int>> paddings;

  // Construction does the whole run, Launch included; a death test therefore only has to construct
  // the object.
  PoolRun(const PoolRow& c, const std::vector<float>& input) {
    x.Resize({kNum, kChannels, c.hin, c.win});
    EXPECT_EQ(static_cast<int64_t>(input.size()), x.numel());
    std::copy(input.begin(), input.begin() + x.numel(), x.mutable_data<float>());
    int hout, wout;
    OutputSize(c, &hout, &wout);
    out.Resize({kNum, kChannels, hout, wout});
    // A fresh copy of the row's pads. The kernel zeroes this list for global pooling, and sharing
    // the table's own vector would change the row for later runs and tests.
    paddings = std::make_shared<std::vector<int>>(c.pads);
    PoolParam param;
    param.x = &x;
    param.output = &out;
    param.pooling_type = c.type;
    param.ksize = c.ksize;
    param.global_pooling = c.global;
    param.strides = c.strides;
    param.paddings = paddings;
    param.exclusive = c.exclusive;
    param.adaptive = c.adaptive;
    param.ceil_mode = c.ceil_mode;
    kernel = CreatePoolKernel();
    kernel->SetParam(param);
    kernel->Launch();
  }
  // A cast by reference throws if the registry produced another kernel type, so a wrong
  // registration cannot pass as a routine.
  R routine() const { return dynamic_cast<const Pool&>(*kernel).routine(); }
  // Returns a copy, so the values outlive the run that owns the tensor.
  std::vector<float> values() const {
    return std::vector<float>(out.data<float>(), out.data<float>() + out.numel());
  }
};

// The rows are built on the first call and shared by the tests through a const reference; a test
// that needs a variant copies the row.
const std::vector<PoolRow>& PoolTable() {
  const std::vector<int> s1{1, 1}, s2{2, 2}, p0{0, 0, 0, 0}, p1{1, 1, 1, 1}, p2{2, 2, 2, 2};
  // Top and left are 1, bottom and right are 0, which separates the two far-edge rules of the
  // reference.
  const std::vector<int> top_left{1, 0, 1, 0};
  // The four flags stand in the order exclusive, ceil_mode, global, adaptive. Several rows sit on
  // either side of a selection rule: 2x2 with stride 2 has its own routine at 9 by 11 and is
  // generic at 8 by 8, and the 7x7 window is global until the adaptive flag makes it generic.
  static const std::vector<PoolRow> rows = {
      {"1x1s2 max", "max", 10, 11, {1, 1}, s2, p0, true, false, false, false, R::k1x1s2p0Max},
      {"1x1s2 max ceil, empty last row", "max", 4, 10, {1, 1}, s2, p0, true, true, false, false,
       R::k1x1s2p0Max},
      {"1x1s2 avg is generic", "avg", 10, 10, {1, 1}, s2, p0, true, false, false, false, R::kBasic},
      {"2x2s2p0 max, odd sizes", "max", 9, 11, {2, 2}, s2, p0, true, false, false, false,
       R::k2x2s2p0Max},
      {"2x2s2p0 avg exclusive", "avg", 10, 12, {2, 2}, s2, p0, true, false, false, false,
       R::k2x2s2p0Avg},
      {"2x2s2p0 avg inclusive ceil", "avg", 9, 11, {2, 2}, s2, p0, false, true, false, false,
       R::k2x2s2p0Avg},
      {"2x2s2p1 max", "max", 10, 10, {2, 2}, s2, p1, true, false, false, false, R::k2x2s2p1Max},
      {"2x2s2p1 avg inclusive", "avg", 11, 13, {2, 2}, s2, p1, false, false, false, false,
       R::k2x2s2p1Avg},
      {"2x2s2p1 avg top-left pads inclusive ceil", "avg", 16, 16, {2, 2}, s2, top_left, false,
       true, false, false, R::k2x2s2p1Avg},
      {"3x3s1p1 max all negative", "max", 6, 7, {3, 3}, s1, p1, true, false, false, false,
       R::k3x3s1p1Max, -5.f, -1.f},
      {"3x3s1p1 avg exclusive", "avg", 6, 7, {3, 3}, s1, p1, true, false, false, false,
       R::k3x3s1p1Avg},
      {"3x3s1p1 avg inclusive", "avg", 5, 10, {3, 3}, s1, p1, false, false, false, false,
       R::k3x3s1p1Avg},
      {"3x3s1p0 max", "max", 7, 9, {3, 3}, s1, p0, true, false, false, false, R::k3x3s1p0Max},
      {"3x3s1p0 avg", "avg", 7, 9, {3, 3}, s1, p0, true, false, false, false, R::k3x3s1p0Avg},
      {"3x3s2p0 max", "max", 9, 11, {3, 3}, s2, p0, true, false, false, false, R::k3x3s2p0Max},
      {"3x3s2p0 avg, two columns", "avg", 5, 5, {3, 3}, s2, p0, true, false, false, false,
       R::k3x3s2p0Avg},
      {"3x3s2p1 max, narrow input", "max", 8, 8, {3, 3}, s2, p1, true, false, false, false,
       R::k3x3s2p1Max, -5.f, -1.f},
      {"3x3s2p1 avg inclusive ceil", "avg", 9, 10, {3, 3}, s2, p1, false, true, false, false,
       R::k3x3s2p1Avg},
      {"5x5s1p2 max, input smaller than the window", "max", 4, 4, {5, 5}, s1, p2, true, false,
       false, false, R::k5x5s1p2Max},
      {"5x5s1p2 max", "max", 9, 12, {5, 5}, s1, p2, true, false, false, false, R::k5x5s1p2Max,
       -5.f, -1.f},
      {"5x5s1p2 avg is generic", "avg", 9, 12, {5, 5}, s1, p2, true, false, false, false,
       R::kBasic},
      {"2x2s2 on a narrow input is generic", "max", 8, 8, {2, 2}, s2, p0, true, false, false,
       false, R::kBasic},
      {"3x3 with top-left pads is generic", "avg", 16, 16, {3, 3}, s2, top_left, false, true,
       false, false, R::kBasic},
      {"2x2 narrow top-left pads inclusive ceil", "avg", 8, 8, {2, 2}, s2, top_left, false, true,
       false, false, R::kBasic},
      {"3x2 window is generic", "max", 7, 9, {3, 2}, {1, 2}, {1, 1, 0, 0}, true, false, false,
       false, R::kBasic},
      {"global max, paddings zeroed", "max", 5, 6, {3, 3}, s1, p1, true, false, true, false,
       R::kGlobalMax},
      {"global avg", "avg", 5, 6, {2, 2}, s2, p0, true, false, true, false, R::kGlobalAvg},
      {"7x7 window of a 7x7 input", "avg", 7, 7, {7, 7}, s1, p0, true, false, false, false,
       R::kGlobalAvg},
      {"adaptive 7x7 of a 7x7 input", "avg", 7, 7, {7, 7}, s1, p0, true, false, false, true,
       R::kBasic},
      {"adaptive max 3x4", "max", 8, 10, {3, 4}, s1, p0, true, false, false, true, R::kBasic},
      {"adaptive 3x3 looking like 3x3s1p0", "avg", 10, 10, {3, 3}, s1, p0, true, false, false,
       true, R::kBasic},
      {"adaptive 2x2 looking like 2x2s2p0", "max", 10, 10, {2, 2}, s2, p0, true, false, false,
       true, R::kBasic},
  };
  return rows;
}

TEST(PoolCompute, EveryRoutineAgainstNaiveWindowsAtOneThreeAndFourThreads) {
  test::ScopedDevice dev;
  // Marks each routine that a row selected, indexed by its enum value; the closing loop reads it.
  std::vector<bool> reached(arm::math::kPoolingRoutineCount, false);
  uint32_t seed = 11;
  for (const PoolRow& c : PoolTable()) {
    SCOPED_TRACE(c.label);
    // The seed advances with each row, so rows do not share data, yet a failing row gets the same
    // input on the next run.
    const std::vector<float> input =
        test::RandomFloats(kNum * kChannels * c.hin * c.win, seed++, c.lo, c.hi);
    R routine = R::kBasic;
    // The lambda builds a new kernel on each call and stores the routine through the captured
    // reference, so the check below sees the one from the latest call.
    const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
      PoolRun run(c, input);
      routine = run.routine();
      return run.values();
    });
    EXPECT_EQ(routine, c.expect) << pooling_routine_name(routine);
    reached[static_cast<int>(routine)] = true;
    int hout, wout;
    OutputSize(c, &hout, &wout);
    const std::vector<float> want = RefPool(c, input, hout, wout);
    // A maximum is one of the input values and has to match exactly. An average depends on the
    // order of additions and on rounding, so it gets a tolerance.
    if (c.type == "max") {
      EXPECT_TRUE(test::BitEqual(want, got));
    } else {
      EXPECT_TRUE(test::ExpectNear(want, got, 1e-5f));
    }
  }
  // A routine listed in kPoolingRoutines that no row reaches fails here, so adding one requires a
  // new row in the table.
  for (R r : arm::math::kPoolingRoutines) {
    EXPECT_TRUE(reached[static_cast<int>(r)]) << pooling_routine_name(r) << " not reached";
  }
}

// Global pooling rewrites its parameters: a 3x3 window with pads of 1 on a 5 by 6 input ends as
// window {5, 6} and pads of 0. The paddings are read through the caller's pointer, which shows
// that the change reaches the shared list.
TEST(PoolCompute, GlobalRunsWriteTheWindowAndZeroTheSharedPaddings) {
  test::ScopedDevice dev;
  for (const PoolRow& c : PoolTable()) {
    const bool global = c.expect == R::kGlobalMax || c.expect == R::kGlobalAvg;
    // Only the parameters are examined, so constant input is enough.
    PoolRun run(c, std::vector<float>(kNum * kChannels * c.hin * c.win, 1.f));
    const PoolParam& param = run.kernel->Param<PoolParam>();
    if (global) {
      EXPECT_EQ(param.ksize, (std::vector<int>{c.hin, c.win})) << c.label;
      EXPECT_EQ(*run.paddings, (std::vector<int>{0, 0, 0, 0})) << c.label;
    } else {
      // For the other routines, adaptive ones included, both lists have to come back unchanged.
      EXPECT_EQ(param.ksize, c.ksize) << c.label;
      EXPECT_EQ(*run.paddings, c.pads) << c.label;
    }
  }
}

TEST(PoolComputeDeathTest, OtherPoolingTypesAreRejected) {
  test::ScopedDevice dev;
  // The row is taken by value because its type is changed below and the table is shared.
  for (PoolRow c : PoolTable()) {
    // One fixed-window row and one global row, so the type is rejected on both ways of choosing a
    // routine.
    if (c.label != "1x1s2 max" && c.label != "global max, paddings zeroed") continue;
    c.type = "lp";
    const std::vector<float> input(kNum * kChannels * c.hin * c.win, 1.f);
    EXPECT_DEATH(PoolRun(c, input), test::LiteralPattern("unsupported pooling type: lp")) << c.label;
  }
}

TEST(PoolComputeDeathTest, InputNarrowerThanFloatsIsRejected) {
  test::ScopedDevice dev;
  TensorZent x, out;
  x.Resize({1, 1, 4, 4});
  // 16 elements of one byte record 16 bytes, while reading them as floats would take 64.
  x.mutable_data<int8_t>();
  out.Resize({1, 1, 2, 2});
  PoolParam param;
  param.x = &x;
  param.output = &out;
  param.pooling_type = "max";
  // Window, strides, pads and output extents are all consistent, so the element size of the input
  // is the only thing to reject.
  param.ksize = {2, 2};
  param.strides = {2, 2};
  param.paddings = std::make_shared<std::vector<int>>(4, 0);
  std::unique_ptr<KernelBase> kernel = CreatePoolKernel();
  kernel->SetParam(param);
  // Only Launch is wrapped: creating the kernel and setting the param have to succeed with this
  // input.
  EXPECT_DEATH(kernel->Launch(), test::LiteralPattern(
                                     "pool2d input {1,1,4,4} holds fewer bytes than its elements of 4 bytes"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

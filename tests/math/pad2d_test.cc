// Two-dimensional padding in constant, reflect and edge modes for NCHW and
// NHWC against an index mapping written out, and the argument checks.
#include "backends/arm/math/pad/pad2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// Rows added above and below, columns added left and right. The tests fill it by position, so the
// field order matters: {0, 3, 1, 0} is three rows below and one column on the left.
struct Pads {
  int top, bottom, left, right;
};

struct Padded {
  TensorZent input, output;
};

// Input and output tensors in the layout's dim order, the output sized for
// the pads.
Padded Make(const std::vector<int>& d, bool nhwc, const Pads& p) {
  Padded t;
  // d is in n, c, h, w order for both layouts; only the Resize calls below reorder it.
  const int64_t n = d[0], c = d[1], h = d[2], w = d[3];
  const int64_t ho = h + p.top + p.bottom, wo = w + p.left + p.right;
  if (nhwc) {
    t.input.Resize({n, h, w, c});
    t.output.Resize({n, ho, wo, c});
  } else {
    t.input.Resize({n, c, h, w});
    t.output.Resize({n, c, ho, wo});
  }
  // Only the input gets data. The output is merely resized, so the pad function has to provide its
  // storage and type.
  const std::vector<float> data = test::SmallInts(size_t(n * c * h * w), 51, -50, 50);
  std::copy(data.begin(), data.end(), t.input.mutable_data<float>());
  return t;
}

// Regroups the pads into a height pair and a width pair, runs the layout's function and returns a
// copy of the output. The copy keeps a result intact when the same tensors are padded again at
// another thread count.
std::vector<float> RunPad(Padded* t, bool nhwc, const Pads& p, int mode, float value) {
  (nhwc ? pad2d_func_nhwc : pad2d_func)(&t->input, &t->output, mode, {p.top, p.bottom},
                                        {p.left, p.right}, value);
  // Make never sets the output's precision, so this checks that the pad function did.
  EXPECT_EQ(t->output.precision(), PRECISION(kFloat));
  const float* out = t->output.data<float>();
  return std::vector<float>(out, out + t->output.numel());
}

TEST(Pad2d, ModesLayoutsAndShapes) {
  const std::vector<std::vector<int>> shapes = {{1, 1, 2, 2}, {2, 3, 3, 5}, {1, 2, 5, 9},
                                                {2, 3, 4, 6}, {1, 1, 1, 1}, {3, 2, 6, 17}};
  const std::vector<Pads> pads = {{0, 0, 0, 0}, {2, 0, 0, 0}, {1, 1, 2, 2},
                                  {0, 3, 1, 0}, {2, 1, 3, 4}, {0, 0, 5, 0}};
  for (bool nhwc : {false, true}) {
    for (int mode : {0, 1, 2}) {
      for (const std::vector<int>& d : shapes) {
        // A row of w values has only w - 1 others to mirror, so mode 1 skips larger pads: a left
        // pad of 2 on width 2 is left out. The 1 x 1 input therefore meets mode 1 with zero pads
        // only.
        for (const Pads& p : pads) {
          // Reflection needs pads below the extent.
          if (mode == 1 && (std::max(p.top, p.bottom) >= d[2] || std::max(p.left, p.right) >= d[3]))
            continue;
          Padded t = Make(d, nhwc, p);
          const std::vector<float> in(t.input.data<float>(),
                                      t.input.data<float>() + t.input.numel());
          // The reference takes the dimensions as n, c, h, w plus the layout flag, like Make. The
          // fill value 1.5 lies between whole numbers, so it cannot be mistaken for one of the
          // small integer inputs.
          const std::vector<float> want = test::RefPad2d(
              in, {d[0], d[1], d[2], d[3]}, nhwc, {p.top, p.bottom, p.left, p.right}, mode, 1.5f);
          const std::string where = std::string(nhwc ? "NHWC" : "NCHW") + " mode " +
                                    std::to_string(mode) + " input " + t.input.dims().ToString() +
                                    " pads " + std::to_string(p.top) + "," +
                                    std::to_string(p.bottom) + "," + std::to_string(p.left) + "," +
                                    std::to_string(p.right);
          EXPECT_TRUE(test::BitEqual(want, RunPad(&t, nhwc, p, mode, 1.5f))) << where;
          SCOPED_TRACE(where);
          test::ScopedDevice dev;
          // The result is dropped because the values were already compared with the reference;
          // this call is for the thread counts.
          test::RunAtThreadCounts<float>(dev, [&] { return RunPad(&t, nhwc, p, mode, 1.5f); });
        }
      }
    }
  }
}

TEST(Pad2d, RowExamples) {
  // Reflect with left pad 2 on {1, 2, 3} gives {3, 2, 1, 2, 3}; edge gives
  // {1, 1, 1, 2, 3}; reflecting rows r0 r1 r2 by one gives r1 r0 r1 r2 r1.
  Padded t = Make({1, 1, 1, 3}, false, {0, 0, 2, 0});
  float* in = t.input.mutable_data<float>();
  // Replaces the data from Make. Both calls below pad the same input and overwrite the same
  // output.
  in[0] = 1, in[1] = 2, in[2] = 3;
  EXPECT_EQ(RunPad(&t, false, {0, 0, 2, 0}, 1, 0), (std::vector<float>{3, 2, 1, 2, 3}));
  EXPECT_EQ(RunPad(&t, false, {0, 0, 2, 0}, 2, 0), (std::vector<float>{1, 1, 1, 2, 3}));
  // With one column and one channel, rows are adjacent in memory, so the output vector reads as
  // the list of rows. The row below the last mirrors row 1, hence the final 11.
  Padded r = Make({1, 1, 3, 1}, true, {1, 1, 0, 0});
  float* rin = r.input.mutable_data<float>();
  rin[0] = 10, rin[1] = 11, rin[2] = 12;
  EXPECT_EQ(RunPad(&r, true, {1, 1, 0, 0}, 1, 0), (std::vector<float>{11, 10, 11, 12, 11}));
}

// EXPECT_DEATH runs its statement in a child process, so t survives each check and serves the
// next. Each call breaks one rule while the other arguments stay consistent.
TEST(Pad2dDeathTest, ArgumentChecks) {
  Padded t = Make({1, 2, 3, 3}, false, {1, 1, 1, 1});
  // The pads -1 and 3 still add up to 2, so the 5-row output fits and only the sign is wrong.
  EXPECT_DEATH(pad2d_func(&t.input, &t.output, 0, {-1, 3}, {1, 1}, 0),
               "pad2d paddings must not be negative");
  // Widths 2 and 1 would need 3 + 3 = 6 columns, but the output has 5.
  EXPECT_DEATH(pad2d_func(&t.input, &t.output, 0, {1, 1}, {2, 1}, 0),
               "pad2d output \\{1,2,5,5\\} is not the input \\{1,2,3,3\\} with the paddings");
  EXPECT_DEATH(pad2d_func(&t.input, &t.output, 3, {1, 1}, {1, 1}, 0), "ERROR: unknown pad mode 3");
  EXPECT_DEATH(pad2d_func(&t.input, &t.output, 0, {1, 1, 0}, {1, 1}, 0),
               "pad2d needs two height paddings");
  // A pad of 3 on width 3 is the smallest one that reflection must refuse; 2 would still pass.
  Padded wide = Make({1, 2, 3, 3}, true, {0, 0, 3, 0});
  EXPECT_DEATH(pad2d_func_nhwc(&wide.input, &wide.output, 1, {0, 0}, {3, 0}, 0),
               "pad2d reflect paddings must be below the input extents");
  // The input has no rows, so edge mode has nothing to repeat into the one output row.
  Padded empty = Make({1, 1, 0, 2}, false, {1, 0, 0, 0});
  EXPECT_DEATH(pad2d_func(&empty.input, &empty.output, 2, {1, 0}, {0, 0}, 0),
               "pad2d edge mode of an empty input");
  Padded flat = Make({1, 1, 2, 2}, false, {0, 0, 0, 0});
  // Keeps the four elements and changes only the rank.
  flat.input.Resize({4});
  EXPECT_DEATH(pad2d_func(&flat.input, &flat.output, 0, {0, 0}, {0, 0}, 0),
               "pad2d needs a 4-D input");
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

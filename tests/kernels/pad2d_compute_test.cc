// The pad2d kernel in constant, reflect and edge modes for NCHW and NHWC
// against a naive padding, over pads up to the reflect limit; and its fatal
// checks: the mode, the reflect and edge limits, the data format, negative
// pads and an output that is not the input plus the pads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "operators/params/pad.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::Pad2dParam;

// The naive padding (test::RefPad2d) in the mode of that name.
std::vector<float> NaivePad(const std::vector<float>& in, const std::vector<int64_t>& nchw,
                            bool nhwc, const std::vector<int>& p, const std::string& mode,
                            float value) {
  // Every name other than reflect and edge maps to code 0, the constant padding, so a misspelled
  // mode would be compared with constant results instead of failing here.
  const int code = mode == "reflect" ? 1 : mode == "edge" ? 2 : 0;
  return test::RefPad2d(in, nchw, nhwc, p, code, value);
}

// Owns the tensors that p points at through X and Out, so a run has to stay where it was built: a
// copy's param would still point into the source. The fatal tests alter p or out between
// construction and Run.
struct Pad2dRun {
  Pad2dRun(const std::vector<int64_t>& nchw, bool nhwc, const std::vector<int>& pads,
           const std::string& mode) {
    // The shape arrives in N, C, H, W order for both layouts; the NHWC extents are permuted from
    // it below.
    const int64_t n = nchw[0], c = nchw[1], h = nchw[2], w = nchw[3];
    in = test::RandomFloats(n * c * h * w, 31, -2.f, 2.f);
    // Pads are ordered top, bottom, left, right: height 4 and width 5 with {1, 0, 2, 1} give 5 by
    // 8.
    const int64_t oh = h + pads[0] + pads[1], ow = w + pads[2] + pads[3];
    test::SetTensor(&x, nhwc ? std::vector<int64_t>{n, h, w, c} : nchw, in);
    // The output is sized here because the kernel checks its extents against the input plus the
    // pads.
    out.Resize(nhwc ? std::vector<int64_t>{n, oh, ow, c} : std::vector<int64_t>{n, c, oh, ow});
    p.X = &x;
    p.Out = &out;
    p.paddings = pads;
    p.mode = mode;
    // The reference calls pass the same 1.5f, so the two have to change together.
    p.pad_value = 1.5f;
    p.data_format = nhwc ? "NHWC" : "NCHW";
  }
  // The fatal checks are expected from this call, so the death tests wrap Run alone and construct
  // outside.
  void Run() { test::ArmKernel("pad2d", PrecisionType::kFloat, p)->Launch(); }

  std::vector<float> in;
  TensorZent x, out;
  Pad2dParam p;
};

// Runs 3 modes, 2 layouts, 3 shapes and 3 pad sets, 54 combinations in all.
TEST(Pad2dCompute, ModesAndLayoutsAgainstNaive) {
  test::ScopedDevice dev;
  dev.Threads(3);
  const std::vector<std::vector<int64_t>> shapes = {{1, 1, 2, 2}, {2, 3, 4, 5}, {1, 2, 3, 11}};
  const std::vector<std::vector<int>> pads = {{0, 0, 0, 0}, {1, 0, 2, 1}, {2, 1, 1, 2}};
  for (const std::string mode : {"constant", "reflect", "edge"}) {
    for (bool nhwc : {false, true}) {
      for (const auto& shape : shapes) {
        for (const auto& pad : pads) {
          std::vector<int> pd = pad;
          // Reflect and edge pads stay below the input extents.
          if (mode != "constant") {
            // On the 2 by 2 shape {2, 1, 1, 2} is cut to {1, 1, 1, 1}; at height 3 a top pad of 2
            // is kept, which is the limit itself.
            pd[0] = std::min<int>(pd[0], shape[2] - 1);
            pd[1] = std::min<int>(pd[1], shape[2] - 1);
            pd[2] = std::min<int>(pd[2], shape[3] - 1);
            pd[3] = std::min<int>(pd[3], shape[3] - 1);
          }
          SCOPED_TRACE(mode + (nhwc ? " NHWC " : " NCHW ") + DDim(shape).ToString() + " pads " +
                       std::to_string(pd[0]) + std::to_string(pd[1]) + std::to_string(pd[2]) +
                       std::to_string(pd[3]));
          Pad2dRun r(shape, nhwc, pd, mode);
          r.Run();
          EXPECT_EQ(r.out.precision(), PrecisionType::kFloat);
          // Padding only copies input values or the pad value, with no arithmetic, so exact
          // equality is the right comparison.
          EXPECT_EQ(test::Values<float>(r.out), NaivePad(r.in, shape, nhwc, pd, mode, 1.5f));
        }
      }
    }
  }
}

TEST(Pad2dCompute, LimitsOfReflectAndEdge) {
  test::ScopedDevice dev;
  // Height 3 takes a top pad of 2 in every mode, 3 in constant mode only.
  for (const std::string mode : {"reflect", "edge", "constant"}) {
    Pad2dRun r({1, 1, 3, 3}, false, {2, 0, 0, 0}, mode);
    r.Run();
    EXPECT_EQ(test::Values<float>(r.out),
              NaivePad(r.in, {1, 1, 3, 3}, false, {2, 0, 0, 0}, mode, 1.5f));
  }
  // A pad of 3 equals the height and is one past the reflect and edge limit; constant mode takes
  // no row from the input for it, and the output has 6 rows.
  Pad2dRun c({1, 1, 3, 3}, false, {3, 0, 0, 0}, "constant");
  c.Run();
  EXPECT_EQ(test::Values<float>(c.out),
            NaivePad(c.in, {1, 1, 3, 3}, false, {3, 0, 0, 0}, "constant", 1.5f));
}

TEST(Pad2dComputeDeathTest, FatalChecks) {
  test::ScopedDevice dev;
  Pad2dRun circular({1, 1, 3, 3}, false, {1, 1, 1, 1}, "circular");
  EXPECT_DEATH(circular.Run(), "Unknown mode type");

  Pad2dRun top({1, 1, 3, 4}, false, {3, 0, 0, 0}, "reflect");
  // The message carries both operands, the pad 3 and the limit 3 - 1 = 2, which also proves that
  // the height and not the width of 4 was compared.
  EXPECT_DEATH(top.Run(), test::LiteralPattern("Check failed: (pad_h_[0] <= input_dims[2] - 1): "
                                               "3!<=2 pad top size must <= inputs height - 1"));
  Pad2dRun bottom({1, 1, 3, 4}, false, {0, 3, 0, 0}, "edge");
  EXPECT_DEATH(bottom.Run(), test::LiteralPattern("pad bottom size must <= inputs height - 1"));
  // NHWC: height is extent 1, width extent 2.
  Pad2dRun left({1, 5, 1, 2}, true, {0, 0, 2, 0}, "reflect");
  EXPECT_DEATH(left.Run(), test::LiteralPattern("Check failed: (pad_w_[0] <= input_dims[3] - 1): "
                                                "2!<=1 pad left size must <= inputs width - 1"));
  // The width is 2, so the limit is 1; the height of 5 would have allowed this pad.
  Pad2dRun right({1, 1, 5, 2}, false, {0, 0, 0, 2}, "edge");
  EXPECT_DEATH(right.Run(), test::LiteralPattern("pad right size must  <= inputs width - 1"));

  Pad2dRun any({1, 1, 3, 3}, false, {1, 1, 1, 1}, "constant");
  any.p.data_format = "AnyLayout";
  EXPECT_DEATH(any.Run(), test::LiteralPattern("pad2d does not support the data format "
                                               "\"AnyLayout\""));

  Pad2dRun negative({1, 1, 3, 3}, false, {0, 0, 0, 0}, "constant");
  // The output is resized to height 3 - 1 = 2 to agree with the pad of -1, so only the sign is
  // left to object to.
  negative.p.paddings = {-1, 0, 0, 0};
  negative.out.Resize({1, 1, 2, 3});
  EXPECT_DEATH(negative.Run(), "pad2d paddings must not be negative");

  Pad2dRun mismatch({1, 1, 3, 3}, false, {1, 1, 1, 1}, "constant");
  // Pads of 1 on each side of a 3 by 3 input require 5 by 5; the output is one column wider.
  mismatch.out.Resize({1, 1, 5, 6});
  EXPECT_DEATH(mismatch.Run(), "is not the input \\{1,1,3,3\\} with the paddings");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

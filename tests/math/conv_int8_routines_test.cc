// The int8 convolution routine table: the routine each kind of run takes,
// on devices with and without the dot product, and the names of the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/arm/math/conv/conv_int8_routines.h"

namespace morvik {
namespace zent {
namespace {

// Paddings come in the order top, bottom, left, right, and four entries must be given, since they
// are indexed without a check. The three trailing ints are threads, groups, dilation, so
// MakeRun(3, 1, {1, 1, 1, 1}, 8, 8, 1, 2) is one thread with two groups. int8_dot and has_sve2 are
// left as ConvInt8Run sets them; the plain column needs both off.
ConvInt8Run MakeRun(int k, int stride, std::vector<int> pads, int oh, int ow, int threads = 1,
                int groups = 1, int dilation = 1) {
  ConvInt8Run r;
  r.kh = r.kw = k;
  r.stride_h = r.stride_w = stride;
  r.dilation_h = r.dilation_w = dilation;
  r.groups = groups;
  r.pad_top = pads[0];
  r.pad_bottom = pads[1];
  r.pad_left = pads[2];
  r.pad_right = pads[3];
  r.oh = oh;
  r.ow = ow;
  r.threads = threads;
  return r;
}

TEST(ConvInt8RoutineTable, TheFirstRowThatHoldsWins) {
  struct Case {
    std::string label;
    ConvInt8Run run;
    std::string plain, dot;  // without and with the dot product
  };
  // Spelled out here rather than taken from the table, so renaming a row fails the test.
  const std::string f4 = "winograd_conv_f4x3_int8", f2 = "winograd_conv_f2x3_int8",
                    direct = "conv_3x3s2_direct_int8", gemm1 = "conv1x1s1_gemm_int8",
                    im2col = "conv_im2col_gemm_int8";
  // Most rows change one condition of a neighbour and expect the choice to fall to im2col. In the
  // dot column only the unpadded 1x1 runs of stride 1 keep their own routine.
  const std::vector<Case> cases = {
      // t = 16 * 16 / 8 = 32 > 15 on one thread; at 4 threads 8.
      {"3x3 s1, 16 x 16 output", MakeRun(3, 1, {1, 1, 1, 1}, 16, 16), f4, im2col},
      {"3x3 s1, 16 x 16 output, 4 threads", MakeRun(3, 1, {1, 1, 1, 1}, 16, 16, 4), f2, im2col},
      // t = 128 / 8 = 16 > 15; 120 / 8 = 15 is not.
      {"3x3 s1, 128 pixels", MakeRun(3, 1, {0, 0, 0, 0}, 8, 16), f4, im2col},
      {"3x3 s1, 120 pixels", MakeRun(3, 1, {0, 0, 0, 0}, 8, 15), f2, im2col},
      {"3x3 s1 paddings 0, 1, 0, 1", MakeRun(3, 1, {0, 1, 0, 1}, 8, 8), im2col, im2col},
      {"3x3 s1 two groups", MakeRun(3, 1, {1, 1, 1, 1}, 8, 8, 1, 2), im2col, im2col},
      {"3x3 s1 dilation 2", MakeRun(3, 1, {2, 2, 2, 2}, 8, 8, 1, 1, 2), im2col, im2col},
      {"3x3 s2", MakeRun(3, 2, {1, 1, 1, 1}, 7, 7), direct, im2col},
      {"3x3 s2 paddings 1, 0, 1, 0", MakeRun(3, 2, {1, 0, 1, 0}, 7, 7), im2col, im2col},
      {"1x1", MakeRun(1, 1, {0, 0, 0, 0}, 7, 7), gemm1, gemm1},
      {"1x1 two groups", MakeRun(1, 1, {0, 0, 0, 0}, 7, 7, 1, 2), gemm1, gemm1},
      {"1x1 padded", MakeRun(1, 1, {0, 0, 1, 1}, 7, 9), im2col, im2col},
      {"1x1 s2", MakeRun(1, 2, {0, 0, 0, 0}, 4, 4), im2col, im2col},
      {"5x5", MakeRun(5, 1, {2, 2, 2, 2}, 7, 7), im2col, im2col},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A copy, because the case is const and the device flags are switched below.
    ConvInt8Run run = c.run;
    EXPECT_EQ(conv_int8_routine_name(choose_conv_int8_routine(run)), c.plain);
    run.int8_dot = true;
    EXPECT_EQ(conv_int8_routine_name(choose_conv_int8_routine(run)), c.dot);
    // The dot product is switched off again so that has_sve2 alone has to lead to the same
    // routine.
    run.int8_dot = false;
    run.has_sve2 = true;
    EXPECT_EQ(conv_int8_routine_name(choose_conv_int8_routine(run)), c.dot) << "SVE2";
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

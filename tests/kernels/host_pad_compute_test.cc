// The host padding kernels: pad2d's 2x3 examples in constant, reflect and
// edge modes, in NCHW and NHWC, and the requests it refuses; pad3d's
// checks, in their order, around the 3-D padding routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/pad.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// Used for every kernel here, the channels-last cases included; the real layout travels in
// `data_format` of the parameters.
const Place kHostNchw(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// `paddings` is top, bottom, left, right. `out` is left unsized, so its shape comes from the
// kernel, and the tests see only the flat values.
std::vector<float> Pad2d(const std::vector<int64_t>& dims, const std::vector<float>& values,
                         const std::vector<int>& paddings, const std::string& mode,
                         const std::string& format = "NCHW", float value = 0) {
  TensorZent x, out;
  test::SetTensor<float>(&x, dims, values);
  operators::Pad2dParam p;
  p.X = &x;
  p.Out = &out;
  p.paddings = paddings;
  p.mode = mode;
  p.pad_value = value;
  p.data_format = format;
  test::HostKernelFor("pad2d", kHostNchw, p)->Launch();
  return test::Values<float>(out);
}

const std::vector<float> kRows = {1, 2, 3, 4, 5, 6};

TEST(HostPad2dCompute, TheTwoByThreeExamples) {
  // Pads of 1, 1 and 2, 2 turn 2 x 3 into (1 + 2 + 1) x (2 + 3 + 2) = 4 x 7.
  EXPECT_EQ(Pad2d({1, 1, 2, 3}, kRows, {1, 1, 2, 2}, "constant"),
            std::vector<float>({0, 0, 0, 0, 0, 0, 0,  //
                                0, 0, 1, 2, 3, 0, 0,  //
                                0, 0, 4, 5, 6, 0, 0,  //
                                0, 0, 0, 0, 0, 0, 0}));
  // Reflection does not repeat the border element: the row 1 2 3 becomes 3 2 1 2 3 2 1, and the
  // row above the image is the second input row.
  EXPECT_EQ(Pad2d({1, 1, 2, 3}, kRows, {1, 1, 2, 2}, "reflect"),
            std::vector<float>({6, 5, 4, 5, 6, 5, 4,  //
                                3, 2, 1, 2, 3, 2, 1,  //
                                6, 5, 4, 5, 6, 5, 4,  //
                                3, 2, 1, 2, 3, 2, 1}));
  // Here the border is repeated, so both columns left of 1 2 3 are 1, and the row above the image
  // equals its first row.
  EXPECT_EQ(Pad2d({1, 1, 2, 3}, kRows, {1, 1, 2, 2}, "edge"),
            std::vector<float>({1, 1, 1, 2, 3, 3, 3,  //
                                1, 1, 1, 2, 3, 3, 3,  //
                                4, 4, 4, 5, 6, 6, 6,  //
                                4, 4, 4, 5, 6, 6, 6}));
  // Another mode string pads with the value; zero pads copy.
  EXPECT_EQ(Pad2d({1, 1, 2, 3}, kRows, {0, 0, 1, 0}, "Constant", "NCHW", 7),
            std::vector<float>({7, 1, 2, 3, 7, 4, 5, 6}));
  for (const char* mode : {"constant", "reflect", "edge"}) {
    EXPECT_EQ(Pad2d({1, 1, 2, 3}, kRows, {0, 0, 0, 0}, mode), kRows) << mode;
  }
}

TEST(HostPad2dCompute, ChannelsLastMoveWholePixels) {
  // [1, 2, 3, 2]: the 2x3 image with channels v and 10 v.
  std::vector<float> nhwc;
  // Interleaves the channels as v, 10 v per pixel, so a kernel that moved single floats instead of
  // pixels would break the pairs.
  for (float v : kRows) {
    nhwc.push_back(v);
    nhwc.push_back(10 * v);
  }
  std::vector<float> want;
  // The expected image is the one-channel NCHW result with each value expanded to its pair; that
  // result is itself checked against written-out numbers in the previous test.
  for (float v : Pad2d({1, 1, 2, 3}, kRows, {1, 1, 2, 2}, "reflect")) {
    want.push_back(v);
    want.push_back(10 * v);
  }
  EXPECT_EQ(Pad2d({1, 2, 3, 2}, nhwc, {1, 1, 2, 2}, "reflect", "NHWC"), want);
  const std::vector<float> constant =
      Pad2d({1, 2, 3, 2}, nhwc, {0, 0, 1, 0}, "constant", "NHWC", 9);
  // The first four floats are two pixels: the padded one, with 9 in both channels, and then the
  // first input pixel 1, 10.
  EXPECT_EQ(std::vector<float>(constant.begin(), constant.begin() + 4),
            std::vector<float>({9, 9, 1, 10}));
}

// A reflected pad has to be smaller than its axis, because the border element is not repeated: a
// height of 2 allows 1 and refuses 2, a width of 3 refuses 3. Negative pads crop, and -2 and -1 on
// a height of 2 would leave -1.
TEST(HostPad2dComputeDeathTest, RefusedRequests) {
  const struct {
    std::vector<int64_t> dims;
    std::vector<int> paddings;
    std::string mode;
    std::string fatal;
  } rows[] = {
      {{1, 2, 3}, {0, 0, 0, 0}, "constant", "pad2d needs a four-dimensional input"},
      {{1, 1, 2, 3}, {3, 0, 0, 0}, "reflect", "the height 2 has pads 3 and 0"},
      {{1, 1, 2, 3}, {0, 2, 0, 0}, "reflect", "the height 2 has pads 0 and 2"},
      {{1, 1, 2, 3}, {0, 0, 5, 0}, "reflect", "the width 3 has pads 5 and 0"},
      {{1, 1, 2, 3}, {0, 0, 0, 3}, "reflect", "the width 3 has pads 0 and 3"},
      {{1, 1, 0, 3}, {1, 0, 0, 0}, "edge", "pad2d edge needs a non-empty height and width"},
      {{1, 1, 2, 3}, {-2, -1, 0, 0}, "constant", "pad2d pads leave a negative extent: -1 x 3"},
  };
  for (const auto& r : rows) {
    std::vector<float> values(static_cast<size_t>(DDim(r.dims).Product()));
    // EXPECT_DEATH reads its second argument as a regular expression, so the plain text goes
    // through LiteralPattern first.
    EXPECT_DEATH(Pad2d(r.dims, values, r.paddings, r.mode), test::LiteralPattern(r.fatal))
        << r.fatal;
  }
}

// pad3d on an NCDHW [1, 1, 2, 3, 4] input of zeros (or the given dims).
void Pad3d(const std::vector<int>& paddings, const std::string& mode,
           std::vector<int64_t> dims = {1, 1, 2, 3, 4}, const std::string& format = "NCDHW") {
  TensorZent x, out;
  // X is filled before `dims` is changed below; from there on `dims` describes the expected
  // output.
  test::SetTensor<float>(&x, dims, std::vector<float>(static_cast<size_t>(DDim(dims).Product())));
  // Another rank skips the arithmetic and reaches the kernel unchanged, so that the refusal comes
  // from the kernel's own check.
  if (dims.size() == 5) {
    // The index of the depth axis, with height and width following it. The pads are listed from
    // the innermost axis outwards: left, right, top, bottom, front, back.
    const int d = format == "NDHWC" ? 1 : 2;
    // For NDHWC {1, 2, 3, 4, 5} with pads {1, 0, 2, 0, 1, 1}: depth 2 + 2 = 4, height 3 + 2 = 5,
    // width 4 + 1 = 5, giving {1, 4, 5, 5, 5}.
    dims[d] += paddings[4] + paddings[5];
    dims[d + 1] += paddings[2] + paddings[3];
    dims[d + 2] += paddings[0] + paddings[1];
  }
  // Unlike Pad2d above, `out` gets its shape before the launch; the check at the end confirms that
  // the launch leaves it so.
  out.Resize(dims);
  operators::Pad2dParam p;
  p.X = &x;
  p.Out = &out;
  p.paddings = paddings;
  p.mode = mode;
  p.data_format = format;
  test::HostKernelFor("pad3d", kHostNchw, p)->Launch();
  EXPECT_EQ(out.dims(), DDim(dims));
}

TEST(HostPad3dCompute, ChannelsLastTakesItsExtentsFromDimsOneToFour) {
  Pad3d({1, 0, 2, 0, 1, 1}, "reflect", {1, 2, 3, 4, 5}, "NDHWC");
  // NCDHW with zero channels: there is nothing to move, and the shape must come through unchanged.
  Pad3d({0, 0, 0, 0, 0, 0}, "constant", {1, 0, 3, 4, 2});
}

// The first four rows break more than one limit at once, and the reported one fixes the order:
// depth before height before width. {4, 0, 3, 0, 2, 0} is too large on the left, top and front,
// and the front is named. Each of these pads equals its extent, the smallest value that is
// refused.
TEST(HostPad3dComputeDeathTest, ChecksInTheirOrder) {
  const struct {
    std::vector<int> paddings;
    std::string mode;
    std::vector<int64_t> dims;
    std::string fatal;
  } rows[] = {
      {{4, 0, 3, 0, 2, 0},
       "reflect",
       {1, 1, 2, 3, 4},
       "Check failed: (in_depth > param.paddings[4]): 2!>2 The depth of Input(X)'s dimension "
       "should be greater than pad_front"},
      {{4, 0, 0, 3, 0, 2},
       "reflect",
       {1, 1, 2, 3, 4},
       "(in_depth > param.paddings[5]): 2!>2 The depth of Input(X)'s dimension should be "
       "greater than pad_back"},
      {{0, 4, 3, 0, 0, 0},
       "reflect",
       {1, 1, 2, 3, 4},
       "(in_height > param.paddings[2]): 3!>3 The height of Input(X)'s dimension should be "
       "greater than pad_top"},
      {{4, 0, 0, 3, 0, 0},
       "reflect",
       {1, 1, 2, 3, 4},
       "(in_height > param.paddings[3]): 3!>3 The height of Input(X)'s dimension should be "
       "greater than pad_bottom"},
      {{4, 0, 0, 0, 0, 0},
       "reflect",
       {1, 1, 2, 3, 4},
       "(in_width > param.paddings[0]): 4!>4 The width of Input(X)'s dimension should be "
       "greater than pad_left"},
      {{0, 4, 0, 0, 0, 0},
       "reflect",
       {1, 1, 2, 3, 4},
       "(in_width > param.paddings[1]): 4!>4 The width of Input(X)'s dimension should be "
       "greater than pad_right"},
      {{1, 0, 0, 0, 0, 0},
       "replicate",
       {1, 1, 0, 3, 4},
       "(in_depth * in_height * in_width != 0): 0!!=0 The input tensor size can not be 0 for "
       "circular or replicate padding mode."},
      {{1, 0, 0, 0, 0, 0}, "circular", {1, 1, 2, 0, 4}, "The input tensor size can not be 0"},
      {{-1, 0, 0, 0, 0, 0},
       "constant",
       {1, 1, 2, 3, 4},
       "pad3d constant paddings must not be negative"},
      {{0, 0, 0, 0, 0, 0}, "edge", {1, 1, 2, 3, 4}, "Unknown mode type"},
      {{0, 0, 0, 0, 0, 0}, "constant", {1, 2, 3, 4}, "pad3d needs a five-dimensional input"},
      {{0, 0, 0, 0, 0, 0}, "constant", {1, 1, 2, 3, 4}, "This dataformat:NCHW doesn't support!"},
  };
  for (const auto& r : rows) {
    // The format is not a column of the table: the row whose text mentions the data format runs as
    // NCHW, the others as NCDHW.
    const std::string format = r.fatal.find("dataformat") != std::string::npos ? "NCHW" : "NCDHW";
    EXPECT_DEATH(Pad3d(r.paddings, r.mode, r.dims, format), test::LiteralPattern(r.fatal))
        << r.fatal;
  }
  // The same empty volume pads without complaint in constant mode.
  Pad3d({1, 0, 0, 0, 0, 0}, "constant", {1, 1, 0, 3, 4});
}

}  // namespace
}  // namespace zent
}  // namespace morvik

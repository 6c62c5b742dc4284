// The host correlation kernel against a naive six-nested loop over the
// displacement grid, the kernel window and the channels, over a table of
// windows, displacements, strides and paddings (border windows included);
// exact on small integers, within a relative tolerance on random data; and
// its fatal checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "operators/correlation_op.h"
#include "operators/params/correlation.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// Every row of the value table goes two ways: through Reference, which recomputes the result from
// the definition, and through Correlate, which wraps the same values in tensors and launches the
// host kernel. OutDims serves both, so the index arithmetic of the one and the output tensor of
// the other agree on a shape. Record stores only the addresses of the tensors, so they have to
// live until Launch returns. The death test writes its shapes out by hand, as its rows hold zero
// kernels and strides.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

struct Case {
  std::vector<int64_t> dims;  // N, C, H, W
  int pad, kernel, disp, stride1, stride2;
};

operators::CorrelationParam Record(const Case& c, const TensorZent* a, const TensorZent* b,
                                   TensorZent* out) {
  operators::CorrelationParam p;
  p.input1 = a;
  p.input2 = b;
  p.output = out;
  p.pad_size = c.pad;
  p.kernel_size = c.kernel;
  p.max_displacement = c.disp;
  p.stride1 = c.stride1;
  p.stride2 = c.stride2;
  return p;
}

// The input's channel count is not passed on: channels are summed away, and the output has one
// channel per displacement instead.
std::vector<int64_t> OutDims(const Case& c) {
  return operators::CorrelationOutputShape(c.dims[0], c.dims[2], c.dims[3], c.stride1, c.stride2,
                                           c.kernel, c.pad, c.disp);
}

// Computes each output value on its own as the mean of the products of a window in the first map
// and a displaced window in the second, with no state carried between positions.
std::vector<float> Reference(const Case& c, const std::vector<float>& a,
                             const std::vector<float>& b) {
  const std::vector<int64_t> od = OutDims(c);
  const int64_t n = c.dims[0], ch = c.dims[1], h = c.dims[2], w = c.dims[3];
  // Integer division rounds down in both: kernel 2 gives kr 0, a single position, and disp 4 with
  // stride2 2 gives d 2, a 5 x 5 grid of displacements.
  const int64_t kr = (c.kernel - 1) / 2, d = c.disp / c.stride2, grid = 2 * d + 1;
  // The divisor is the full kernel * kernel * channels even where fewer products are summed, so
  // kernel 2 on 2 channels scales by 1/8 although only one position is read.
  const float norm = 1.f / static_cast<float>(c.kernel * c.kernel * ch);
  std::vector<float> out(static_cast<size_t>(od[0] * od[1] * od[2] * od[3]), 0.f);
  // A position outside the map reads as 0, so a border window loses those terms rather than
  // reading a neighbouring row or image.
  const auto at = [&](const std::vector<float>& m, int64_t img, int64_t k, int64_t y, int64_t x) {
    if (y < 0 || y >= h || x < 0 || x >= w) return 0.0;
    return static_cast<double>(m[((img * ch + k) * h + y) * w + x]);
  };
  for (int64_t img = 0; img < n; ++img) {
    for (int64_t p = -d; p <= d; ++p) {
      for (int64_t q = -d; q <= d; ++q) {
        for (int64_t i = 0; i < od[2]; ++i) {
          for (int64_t j = 0; j < od[3]; ++j) {
            // The padding counts in output steps, so it is multiplied by stride1: with pad 1,
            // stride1 2, disp 2 and kr 0, output row 0 is centred on (0 - 1) * 2 + 2 = 0. With pad
            // 2 and kernel 3 at the same strides the centre is -1, already off the map.
            const int64_t y1 = (i - c.pad) * c.stride1 + c.disp + kr;
            const int64_t x1 = (j - c.pad) * c.stride1 + c.disp + kr;
            // A product of two floats is exact in a double, which keeps the rounding of the
            // reference far below the tolerance on random data.
            double sum = 0;
            for (int64_t kh = -kr; kh <= kr; ++kh) {
              for (int64_t kw = -kr; kw <= kr; ++kw) {
                for (int64_t k = 0; k < ch; ++k) {
                  const int64_t y2 = y1 + p * c.stride2 + kh, x2 = x1 + q * c.stride2 + kw;
                  // Both positions must lie inside their maps.
                  const bool inside2 = y2 >= 0 && y2 < h && x2 >= 0 && x2 < w;
                  if (inside2) sum += at(a, img, k, y1 + kh, x1 + kw) * at(b, img, k, y2, x2);
                }
              }
            }
            // Displacements are numbered row by row, the vertical one first: with d 1, p = -1 and
            // q = 1 give channel 0 * 3 + 2 = 2.
            const int64_t tc = (p + d) * grid + (q + d);
            out[((img * od[1] + tc) * od[2] + i) * od[3] + j] = static_cast<float>(sum) * norm;
          }
        }
      }
    }
  }
  return out;
}

std::vector<float> Correlate(const Case& c, const std::vector<float>& a, const std::vector<float>& b) {
  TensorZent x1, x2, out;
  test::SetTensor(&x1, c.dims, a);
  test::SetTensor(&x2, c.dims, b);
  test::PrepareOutput(&out, OutDims(c));
  test::HostKernelFor("correlation", kHostFloat, Record(c, &x1, &x2, &out))->Launch();
  EXPECT_EQ(out.precision(), PrecisionType::kFloat);
  return test::Values<float>(out);
}

TEST(CorrelationCompute, MatchesTheNaiveLoop) {
  const std::vector<Case> cases = {
      {{1, 3, 4, 5}, 0, 1, 0, 1, 1},   // one channel: the mean of the products
      {{2, 3, 6, 7}, 1, 3, 1, 1, 1},   // kr 1, border windows
      {{1, 2, 5, 5}, 0, 2, 1, 1, 1},   // kernel 2: one position, divided by 4 * C
      {{1, 5, 9, 9}, 4, 1, 4, 1, 2},   // d 2: 25 channels
      {{1, 4, 8, 7}, 1, 1, 2, 2, 1},   // stride1 2 with pad 1
      {{2, 17, 6, 6}, 2, 3, 2, 2, 1},  // channels past a block, displaced windows outside
      {{1, 1, 1, 1}, 1, 1, 1, 1, 1},   // a single position
      {{0, 3, 4, 4}, 0, 1, 1, 1, 1},   // no images
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dims " + std::to_string(c.dims[1]) + "x" + std::to_string(c.dims[2]) + "x" +
                 std::to_string(c.dims[3]) + " kernel " + std::to_string(c.kernel) + " disp " +
                 std::to_string(c.disp) + " stride1 " + std::to_string(c.stride1));
    const int64_t n = c.dims[0] * c.dims[1] * c.dims[2] * c.dims[3];
    // The sums are small whole numbers, at most 16 * 9 * 17 = 2448 in size, and so exact in any
    // order of addition; this is what allows a comparison of bits. Separate seeds fill the two
    // maps, since equal maps would hide a read from the wrong one.
    const std::vector<float> a = test::SmallInts(n, 3, -4, 4), b = test::SmallInts(n, 4, -4, 4);
    EXPECT_TRUE(test::BitEqual(Reference(c, a, b), Correlate(c, a, b)));
    const std::vector<float> ra = test::RandomFloats(n, 5, -1.f, 1.f);
    const std::vector<float> rb = test::RandomFloats(n, 6, -1.f, 1.f);
    EXPECT_TRUE(test::ExpectNear(Reference(c, ra, rb), Correlate(c, ra, rb), 1e-5f, 1e-6f));
  }
  // Channel 12 of a 5 x 5 grid compares undisplaced windows: at the one
  // output position, the centre (4, 4) of both maps.
  const Case c{{1, 2, 9, 9}, 0, 1, 4, 1, 2};
  ASSERT_EQ(OutDims(c), (std::vector<int64_t>{1, 25, 1, 1}));
  const std::vector<float> a = test::SmallInts(162, 7, -3, 3), b = test::SmallInts(162, 8, -3, 3);
  // Index 40 is 4 * 9 + 4, and 81 is the size of one 9 x 9 channel. The factor 0.5 below is 1 / (1
  // * 1 * 2 channels). This check does not go through Reference, so it also pins the channel
  // numbering: (0 + 2) * 5 + (0 + 2) = 12.
  const float centre = a[40] * b[40] + a[81 + 40] * b[81 + 40];
  EXPECT_EQ(Correlate(c, a, b)[12], centre * 0.5f);
}

TEST(CorrelationComputeDeathTest, ChecksAreFatal) {
  const Case ok{{1, 2, 5, 5}, 0, 1, 1, 1, 1};
  struct Bad {
    std::string label;
    Case c;
    std::vector<int64_t> in2, out;
    std::string fatal;
  };
  // Each row departs from a valid setup in one respect. The valid output has (2 * 1 + 1) squared =
  // 9 channels.
  const std::vector<Bad> cases = {
      {"kernel_size 0", {{1, 2, 5, 5}, 0, 0, 1, 1, 1}, {1, 2, 5, 5}, {1, 9, 3, 3},
       "must be 1 or more"},
      {"stride1 0", {{1, 2, 5, 5}, 0, 1, 1, 0, 1}, {1, 2, 5, 5}, {1, 9, 3, 3}, "must be 1 or more"},
      {"stride2 0", {{1, 2, 5, 5}, 0, 1, 1, 1, 0}, {1, 2, 5, 5}, {1, 9, 3, 3}, "must be 1 or more"},
      {"smaller Input2", ok, {1, 2, 4, 5}, {1, 9, 3, 3}, "correlation: Input2 {1,2,4,5} must be"},
      {"Output of 8 channels", ok, {1, 2, 5, 5}, {1, 8, 3, 3}, "must hold 9 channels per image"},
      {"Output of 2 images", ok, {1, 2, 5, 5}, {2, 9, 3, 3}, "must hold 9 channels per image"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.label);
    TensorZent x1, x2, out;
    test::SetTensor(&x1, b.c.dims, std::vector<float>(50, 1.f));
    x2.Resize(b.in2);
    // Allocates the memory for these dims, so that the shape is at fault in the Input2 row and not
    // a missing buffer.
    x2.mutable_data<float>();
    out.Resize(b.out);
    EXPECT_DEATH(
        test::HostKernelFor("correlation", kHostFloat, Record(b.c, &x1, &x2, &out))->Launch(),
        test::LiteralPattern(b.fatal));
  }
  TensorZent x1, unfilled, out;
  test::SetTensor(&x1, ok.dims, std::vector<float>(50, 1.f));
  // Dims without a call to mutable_data: the shape matches Input1, but no memory stands behind it.
  unfilled.Resize(ok.dims);
  out.Resize({1, 9, 5, 5});
  EXPECT_DEATH(
      test::HostKernelFor("correlation", kHostFloat, Record(ok, &x1, &unfilled, &out))->Launch(),
      "holds fewer bytes than its elements");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

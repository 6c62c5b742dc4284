// The box coder routines against a double-precision encode and decode over
// prior counts around the group of four, the three variance kinds and both
// normalisations: guarded buffers, the same bits at 1, 3 and 4 threads;
// boxes of five floats whose fifth is neither read nor written; the worked
// boxes and the encode-decode identity.
#include "backends/arm/math/detection/box_coder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/arm_math_harness.h"
#include "tests/support/box_reference.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::Guard;
using test::GuardedBuffer;

// n corner boxes, `len` floats apart (the extra floats random).
std::vector<float> Boxes(int n, uint32_t seed, int len = 4) {
  // All `len` floats of a box start out random; the loop then replaces the third and fourth with
  // the first two plus a size of 0.1 to 0.5. Width and height are thus positive, which keeps the
  // logs in the encoder finite.
  std::vector<float> b = test::RandomFloats(static_cast<size_t>(n) * len, seed, 0.0f, 0.5f);
  const std::vector<float> size = test::RandomFloats(n * 2, seed + 1, 0.1f, 0.5f);
  for (int i = 0; i < n; ++i) {
    b[i * len + 2] = b[i * len] + size[i * 2];
    b[i * len + 3] = b[i * len + 1] + size[i * 2 + 1];
  }
  return b;
}

// Translates a routine's variance kind into the reference's own. Other kinds, kBoxVarianceNone and
// 7 among them, leave the default kind of RefVariance.
test::RefVariance Var(int kind, const std::vector<float>& v) {
  test::RefVariance r;
  if (kind == kBoxVarianceList) r.kind = test::RefVariance::kList;
  if (kind == kBoxVarianceTensor) r.kind = test::RefVariance::kRows;
  r.values.assign(v.begin(), v.end());
  return r;
}

// The reference works in double and is narrowed once, here, just before the comparison.
std::vector<float> ToFloat(const std::vector<double>& v) { return {v.begin(), v.end()}; }

// 7 is none of the three named kinds. Var gives it the same reference as kBoxVarianceNone, so the
// routines have to treat it as no variance.
const int kKinds[] = {kBoxVarianceNone, kBoxVarianceList, kBoxVarianceTensor, 7};

struct CoderCase {
  int col, row, kind;
  bool normalized;
  Guard guard;
  std::vector<float> prior, target, var, deltas;
};

TEST(BoxCoder, EncodeAndAxisZeroDecodeMatchTheReferenceAtEveryThreadCount) {
  test::ScopedDevice dev;
  std::vector<CoderCase> cases;
  // No priors at all, fewer than a group of four, exactly one group, and groups with one, two or
  // three left over.
  for (int col : {0, 1, 3, 4, 6, 7, 17}) {
    for (int row : {1, 2}) {
      for (int kind : kKinds) {
        for (bool normalized : {true, false}) {
          CoderCase c{col, row, kind, normalized,
                      cases.size() % 2 ? Guard::kAfter : Guard::kBefore, {}, {}, {}, {}};
          c.prior = Boxes(col, 5 + col);
          c.target = Boxes(row, 9 + row);
          // A list is four values shared by all the priors; a tensor has four per prior.
          c.var = test::RandomFloats(kind == kBoxVarianceList ? 4 : col * 4, 3, 0.1f, 0.3f);
          c.deltas = test::RandomFloats(static_cast<size_t>(row) * col * 4, 13, -1.f, 1.f);
          cases.push_back(std::move(c));
        }
      }
    }
  }
  // Every case at each thread count: its encoding, then its decoding.
  const std::vector<float> all = test::RunAtThreadCounts<float>(dev, [&] {
    std::vector<float> outs;
    // The results of all cases go into one vector, encoding before decoding. The checking loop
    // below cuts it up again in the same order, so change the two together.
    for (const CoderCase& c : cases) {
      const GuardedBuffer<float> gp(c.prior, c.guard), gt(c.target, c.guard), gv(c.var, c.guard),
          gd(c.deltas, c.guard);
      GuardedBuffer<float> enc(c.deltas.size(), c.guard), dec(c.deltas.size(), c.guard);
      // Mind the argument order: encoding takes `normalized` and then the prior count, decoding
      // takes them the other way round. bool and int convert to each other, so a swap would still
      // compile.
      encode_center_size(c.row, gt.data(), gp.data(), gv.data(), c.kind, c.normalized, c.col,
                         enc.data());
      decode_center_size(c.row, gd.data(), gp.data(), gv.data(), c.kind, c.col, c.normalized,
                         dec.data());
      for (const GuardedBuffer<float>* b : {&enc, &dec}) {
        const std::vector<float> v = b->ToVector();
        outs.insert(outs.end(), v.begin(), v.end());
      }
    }
    return outs;
  });
  size_t at = 0;
  for (const CoderCase& c : cases) {
    SCOPED_TRACE("priors " + std::to_string(c.col) + ", rows " + std::to_string(c.row) +
                 ", variance kind " + std::to_string(c.kind) +
                 (c.normalized ? ", normalised" : ", pixels"));
    // Each case used 2 * n floats. With no priors n is 0, both slices are empty and `at` stays
    // where it is.
    const size_t n = c.deltas.size();
    const std::vector<float> enc(all.begin() + at, all.begin() + at + n);
    const std::vector<float> dec(all.begin() + at + n, all.begin() + at + 2 * n);
    at += 2 * n;
    EXPECT_TRUE(
        test::ExpectNear(ToFloat(test::RefBoxEncode(c.target.data(), c.row, c.prior.data(), c.col,
                                                    Var(c.kind, c.var), c.normalized)),
                         enc, 2e-6f))
        << "encode";
    EXPECT_TRUE(test::ExpectNear(
        ToFloat(test::RefBoxDecode(c.deltas.data(), c.row, c.col, 4, c.prior.data(),
                                   Var(c.kind, c.var), c.normalized, false)),
        dec, 2e-6f))
        << "decode";
  }
  // Shows that both loops agree on the layout and that no output was left unchecked.
  EXPECT_EQ(at, all.size());
}

TEST(BoxCoder, AxisOneDecodeLeavesTheFloatsPastTheBoxAlone) {
  test::ScopedDevice dev;
  for (int len : {4, 5}) {
    for (int kind : kKinds) {
      for (bool normalized : {true, false}) {
        SCOPED_TRACE("len " + std::to_string(len) + ", variance kind " + std::to_string(kind));
        const int row = 3, col = 7;
        // Along axis one a prior belongs to a row, so there are `row` priors, `len` floats apart
        // like the boxes.
        const std::vector<float> prior = Boxes(row, 21, len);
        const std::vector<float> var =
            test::RandomFloats(kind == kBoxVarianceList ? 4 : row * len, 4, 0.1f, 0.3f);
        const size_t n = static_cast<size_t>(row) * col * len;
        const std::vector<float> deltas = test::RandomFloats(n, 17, -1.f, 1.f);
        std::vector<float> canaries(n);
        test::FillCanary(canaries.data(), n);
        // The floats past the fourth: a NaN there would surface if read.
        std::vector<float> input = deltas;
        // i - 4 is the start of a box. With len 5 the loop sets elements 4, 9, 14 and so on; with
        // len 4 the inner loop does nothing.
        for (size_t i = 4; i < n; i += len) {
          for (int k = 4; k < len; ++k) input[i - 4 + k] = NAN;
        }
        const GuardedBuffer<float> gp(prior), gt(input);
        const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
          // Each run starts from the canaries, so a fifth float that is written at one thread
          // count cannot be carried over to the next.
          GuardedBuffer<float> out(canaries);
          // The variances go in by pointer for a tensor and by vector for a list; the one not in
          // use is null or empty.
          decode_center_size_axis1(kind, row, col, len, gt.data(), gp.data(),
                                   kind == kBoxVarianceTensor ? var.data() : nullptr, normalized,
                                   kind == kBoxVarianceList ? var : std::vector<float>{},
                                   out.data());
          return out.ToVector();
        });
        std::vector<float> want = ToFloat(test::RefBoxDecode(
            input.data(), row, col, len, prior.data(), Var(kind, var), normalized, true));
        // The fifth floats are expected to keep their canaries, replacing whatever the reference
        // has there.
        for (size_t i = 4; i < n; i += len) {
          for (int k = 4; k < len; ++k) want[i - 4 + k] = canaries[i - 4 + k];
        }
        EXPECT_TRUE(test::ExpectNear(want, got, 2e-6f));
        // The comparison above allows a tolerance; this one demands that the fifth floats are
        // exactly unchanged.
        EXPECT_EQ(test::FirstChanged(got.data(), n, [len](size_t i) { return i % len >= 4; }), -1);
      }
    }
  }
}

TEST(BoxCoder, WorkedBoxesAndTheEncodeDecodeIdentity) {
  const std::vector<float> ones = {1, 1, 1, 1};
  // Pixel boxes: the prior (0, 0, 9, 9) is 10 wide; zero deltas give it back.
  std::vector<float> out(4);
  const std::vector<float> prior = {0, 0, 9, 9}, zero = {0, 0, 0, 0};
  decode_center_size(1, zero.data(), prior.data(), ones.data(), kBoxVarianceList, 1, false,
                     out.data());
  EXPECT_EQ(out, prior);
  // A target equal to its prior: zero when normalised, -0.5 / pw off centre
  // for pixels.
  encode_center_size(1, prior.data(), prior.data(), ones.data(), kBoxVarianceList, true, 1,
                     out.data());
  EXPECT_EQ(out, zero);
  // The target centre is (0 + 9) / 2 = 4.5, the prior centre 10 / 2 = 5 and the width 10, so the
  // offset is (4.5 - 5) / 10 = -0.05.
  encode_center_size(1, prior.data(), prior.data(), ones.data(), kBoxVarianceList, false, 1,
                     out.data());
  EXPECT_EQ(out, (std::vector<float>{-0.05f, -0.05f, 0, 0}));
  // A target of no width has log 0.
  const std::vector<float> flat = {0.2f, 0.2f, 0.2f, 0.6f}, unit = {0, 0, 1, 1};
  encode_center_size(1, flat.data(), unit.data(), ones.data(), kBoxVarianceNone, true, 1,
                     out.data());
  // Element 2 is the log of the width ratio, here 0 over 1.
  EXPECT_EQ(out[2], -INFINITY);

  // Encoding then decoding with the same priors and variances gives the
  // targets, or for pixels the targets moved by -0.5.
  const int row = 3, col = 7;
  const std::vector<float> priors = Boxes(col, 40), targets = Boxes(row, 41);
  const std::vector<float> var = test::RandomFloats(col * 4, 42, 0.1f, 0.3f);
  for (bool normalized : {true, false}) {
    std::vector<float> enc(row * col * 4), dec(row * col * 4), want(row * col * 4);
    encode_center_size(row, targets.data(), priors.data(), var.data(), kBoxVarianceTensor,
                       normalized, col, enc.data());
    decode_center_size(row, enc.data(), priors.data(), var.data(), kBoxVarianceTensor, col,
                       normalized, dec.data());
    for (int i = 0; i < row * col * 4; ++i) {
      // Each target is repeated once per prior: i = 30 is box 7, so row 1, coordinate 2, which is
      // targets[6]. For pixels the encoder's centre lies half a pixel before the one the decoder
      // assumes, so all four coordinates come back 0.5 lower.
      want[i] = targets[(i / 4 / col) * 4 + i % 4] - (normalized ? 0.0f : 0.5f);
    }
    // The tolerance is wider than above because the rounding errors of both routines add up.
    EXPECT_TRUE(test::ExpectNear(want, dec, 1e-5f)) << normalized;
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

// The six box decoding routines against a double-precision decode over
// prior counts around the group of four, one and two batches, every code
// type with and without variances: guarded buffers, the same bits at 1, 3
// and 4 threads; the worked boxes; the unknown code type and share_location
// false.
#include "backends/arm/math/detection/decode_bboxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/arm_math_harness.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::Guard;
using test::GuardedBuffer;

// Priors, then their variances, as one array.
std::vector<float> Priors(int n, uint32_t seed) {
  // Corners lie in 0 to 0.5 and sizes in 0.1 to 0.5, so each box has positive width and height and
  // ends by about 1. The three draws use different seeds to keep corners, sizes and variances from
  // repeating each other.
  const std::vector<float> corner = test::RandomFloats(n * 2, seed, 0.0f, 0.5f);
  const std::vector<float> size = test::RandomFloats(n * 2, seed + 1, 0.1f, 0.5f);
  const std::vector<float> var = test::RandomFloats(n * 4, seed + 2, 0.1f, 0.3f);
  // Four floats per box, then four per variance set. With n = 3, box 1 sits at 4 to 7 and its
  // variances at 16 to 19.
  std::vector<float> p(n * 8);
  for (int i = 0; i < n; ++i) {
    p[i * 4 + 0] = corner[i * 2], p[i * 4 + 1] = corner[i * 2 + 1];
    p[i * 4 + 2] = corner[i * 2] + size[i * 2], p[i * 4 + 3] = corner[i * 2 + 1] + size[i * 2 + 1];
  }
  std::copy(var.begin(), var.end(), p.begin() + n * 4);
  return p;
}

// Priors and variances are shared by the batches, while loc holds n boxes per batch: for n = 3,
// box 2 of batch 1 starts at (3 + 2) * 4 = 20.
std::vector<float> RefDecode(const std::vector<float>& loc, const std::vector<float>& prior,
                             int batch, int n, const std::string& code, bool encoded) {
  std::vector<float> out(loc.size());
  for (int b = 0; b < batch; ++b) {
    for (int i = 0; i < n; ++i) {
      const float* p = &prior[i * 4];
      const float* v = &prior[(n + i) * 4];
      const float* l = &loc[(b * n + i) * 4];
      double s[4], o[4];
      // With encoded set the variances are ignored and the offsets count as they are.
      for (int k = 0; k < 4; ++k) s[k] = encoded ? 1.0 : v[k];
      // Widening before the subtraction keeps the size free of float rounding; results are
      // narrowed only when stored.
      const double pw = double(p[2]) - p[0], ph = double(p[3]) - p[1];
      if (code == "corner") {
        for (int k = 0; k < 4; ++k) o[k] = p[k] + s[k] * l[k];
      } else if (code == "center_size") {
        // The offsets move the centre in units of the prior's size, and the exponentials scale
        // that size. Prior {0, 0, 2, 4} with loc {0.5, 0.25, 0, 0} gives centre (0.5 * 2 + 1, 0.25
        // * 4 + 2) = (2, 3) and size 2 x 4, hence {1, 1, 3, 5}.
        const double cx = s[0] * l[0] * pw + 0.5 * (double(p[0]) + p[2]);
        const double cy = s[1] * l[1] * ph + 0.5 * (double(p[1]) + p[3]);
        const double w = std::exp(s[2] * l[2]) * pw, h = std::exp(s[3] * l[3]) * ph;
        o[0] = cx - w / 2, o[1] = cy - h / 2, o[2] = cx + w / 2, o[3] = cy + h / 2;
      } else {
        // Any name other than the two above lands here, so callers must pass only the three known
        // codes.
        o[0] = p[0] + s[0] * l[0] * pw, o[1] = p[1] + s[1] * l[1] * ph;
        o[2] = p[2] + s[2] * l[2] * pw, o[3] = p[3] + s[3] * l[3] * ph;
      }
      for (int k = 0; k < 4; ++k) out[(b * n + i) * 4 + k] = static_cast<float>(o[k]);
    }
  }
  return out;
}

struct DecodeCase {
  int priors, batch;
  std::string code;
  bool encoded;
  Guard guard;
};

TEST(DecodeBboxes, EveryCodingMatchesTheReferenceAtEveryThreadCount) {
  test::ScopedDevice dev;
  std::vector<DecodeCase> cases;
  // No priors, fewer than a group of four, exactly one group, one group with 2 or 3 left over, and
  // four groups with 1 left over.
  for (int n : {0, 1, 3, 4, 6, 7, 17}) {
    for (int batch : {1, 2}) {
      for (const std::string code : {"corner", "center_size", "corner_size"}) {
        for (bool encoded : {true, false}) {
          cases.push_back(
              {n, batch, code, encoded, cases.size() % 2 ? Guard::kAfter : Guard::kBefore});
        }
      }
    }
  }
  // Every case at each thread count, the outputs one after the other.
  const std::vector<float> all = test::RunAtThreadCounts<float>(dev, [&] {
    // The lambda returns a single vector per run, so the outputs are joined in case order and
    // compared across thread counts as a whole. Cases without priors add nothing.
    std::vector<float> outs;
    for (const DecodeCase& c : cases) {
      // The checking loop below draws prior and loc again from these same seeds and ranges. Change
      // both places together, or the reference decodes different inputs.
      const std::vector<float> prior = Priors(c.priors, 7 * c.priors + c.batch);
      const std::vector<float> loc =
          test::RandomFloats(c.batch * c.priors * 4, 3 + c.priors, -1.f, 1.f);
      const GuardedBuffer<float> gp(prior, c.guard), gl(loc, c.guard);
      GuardedBuffer<float> out(loc.size(), c.guard);
      decode_bboxes(c.batch, gl.data(), gp.data(), c.code, c.encoded, c.priors, true, 1, 0,
                    out.data());
      const std::vector<float> o = out.ToVector();
      outs.insert(outs.end(), o.begin(), o.end());
    }
    return outs;
  });
  size_t at = 0;
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.code + (c.encoded ? " encoded" : " variances") + ", priors " +
                 std::to_string(c.priors) + ", batch " + std::to_string(c.batch));
    const std::vector<float> prior = Priors(c.priors, 7 * c.priors + c.batch);
    const std::vector<float> loc =
        test::RandomFloats(c.batch * c.priors * 4, 3 + c.priors, -1.f, 1.f);
    // Slices are found by walking the cases in the order they were run, each as long as its loc.
    const std::vector<float> got(all.begin() + at, all.begin() + at + loc.size());
    at += loc.size();
    // A tolerance, because the reference is computed in double and rounded once at the end.
    EXPECT_TRUE(
        test::ExpectNear(RefDecode(loc, prior, c.batch, c.priors, c.code, c.encoded), got, 2e-6f));
  }
  // The slices must use up the joined output exactly, with nothing left over.
  EXPECT_EQ(at, all.size());
}

TEST(DecodeBboxes, WorkedBoxes) {
  struct Case {
    std::string code;
    bool encoded;
    std::vector<float> prior;  // box, then variances
    std::vector<float> loc, want;
  };
  // The encoded cases carry variances of 9 so that applying them by mistake would show: the first
  // corner value would be 0.1 + 9 * 0.01 = 0.19 instead of 0.11. In the corner_size case they do
  // count: 2 + 0.2 * 1 * 2 = 2.4 and 4 + 0.2 * 1 * 4 = 4.8.
  const std::vector<Case> cases = {
      {"corner",
       true,
       {0.1f, 0.2f, 0.5f, 0.6f, 9, 9, 9, 9},
       {0.01f, -0.02f, 0.03f, 0.04f},
       {0.11f, 0.18f, 0.53f, 0.64f}},
      {"center_size", true, {0, 0, 2, 4, 9, 9, 9, 9}, {0.5f, 0.25f, 0, 0}, {1, 1, 3, 5}},
      {"corner_size",
       false,
       {0, 0, 2, 4, 0.1f, 0.1f, 0.2f, 0.2f},
       {1, 1, 1, 1},
       {0.2f, 0.4f, 2.4f, 4.8f}},
  };
  for (const Case& c : cases) {
    std::vector<float> out(4);
    decode_bboxes(1, c.loc.data(), c.prior.data(), c.code, c.encoded, 1, true, 1, 0, out.data());
    EXPECT_TRUE(test::ExpectNear(c.want, out, 1e-6f)) << c.code;
  }
}

TEST(DecodeBboxes, AnUnknownCodeTypeWritesNothing) {
  // Six priors make one group of four and two left over, so a stray write from either would be
  // seen.
  const std::vector<float> prior = Priors(6, 1), loc = test::RandomFloats(24, 2);
  // Code types must match exactly, including case and the underscore.
  for (const std::string code : {"Corner", "CENTER_SIZE", "corner-size", ""}) {
    std::vector<float> out(24);
    test::FillCanary(out.data(), out.size());
    decode_bboxes(1, loc.data(), prior.data(), code, true, 6, true, 1, 0, out.data());
    EXPECT_EQ(test::FirstChanged(out.data(), out.size(), [](size_t) { return true; }), -1) << code;
  }
}

// With a batch of 0 there is no box to decode, so the abort has to come from a check that does not
// depend on having work to do.
TEST(DecodeBboxesDeathTest, WithoutSharedLocationsEvenForNoBatch) {
  const std::vector<float> prior = Priors(4, 1), loc(16, 0.f);
  std::vector<float> out(16);
  EXPECT_DEATH(
      decode_bboxes(0, loc.data(), prior.data(), "corner", true, 4, false, 1, 0, out.data()),
      test::LiteralPattern("Check failed: (share_location == true)") +
          ".*ERROR: decode boxes without share_location is unimplemented");
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

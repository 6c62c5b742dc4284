// The per-sequence pooling routines against plain per-sequence loops, on
// guarded buffers, over widths 1, 3, 4 and 17 and LoDs with empty
// sequences, one sequence, no sequence and a level not starting at 0.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "backends/arm/math/sequence/sequence_pooling.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

namespace math = arm::math;
using test::Guard;
using test::GuardedBuffer;

// These strings select the branches in both Reference and Pool. A name missing from either would
// quietly produce nothing there, so new types must be added in both.
const char* const kTypes[] = {"SUM", "AVERAGE", "SQRT", "MAX", "MIN", "FIRST", "LAST"};

// Only these two types report which row each value came from.
bool Indexed(const std::string& type) { return type == "MAX" || type == "MIN"; }

// Pooled rows and indices as plain loops: max and min keep the first
// extreme row at width 1 and the last one above it.
void Reference(const std::string& type, const std::vector<float>& x,
               const std::vector<uint64_t>& lod, int64_t width, float pad,
               std::vector<double>* out, std::vector<int64_t>* index) {
  // Written as i + 1 < size because size() - 1 would wrap around for an empty LoD.
  for (size_t i = 0; i + 1 < lod.size(); ++i) {
    const auto b = static_cast<int64_t>(lod[i]);
    const auto e = static_cast<int64_t>(lod[i + 1]);
    for (int64_t j = 0; j < width; ++j) {
      // An empty sequence still yields a full output row of the pad value, with -1 as the index in
      // every column. Handling it here also keeps the divisions below from seeing a length of 0.
      if (b == e) {
        out->push_back(pad);
        if (Indexed(type)) index->push_back(-1);
        continue;
      }
      // Accumulated in double, so the reference adds hardly any rounding error of its own to the
      // float results it judges.
      double sum = 0;
      int64_t at = b;
      for (int64_t r = b; r < e; ++r) {
        const float v = x[r * width + j];
        sum += v;
        const float best = x[at * width + j];
        const bool better = type == "MAX" ? v > best : v < best;
        const bool tie = v == best && r != b;
        // A tie moves the row only when width is above 1. For MAX over a column 3, 7, 7 starting
        // at row 0, width 1 keeps row 1 and larger widths end on row 2. A NaN fails all three
        // comparisons and leaves the row where it was.
        if (better || (tie && width > 1)) at = r;
      }
      const double len = static_cast<double>(e - b);
      if (type == "SUM") out->push_back(sum);
      if (type == "AVERAGE") out->push_back(sum / len);
      if (type == "SQRT") out->push_back(sum / std::sqrt(len));
      if (Indexed(type)) {
        out->push_back(x[at * width + j]);
        // The index is the row in the whole input, not within the sequence. With the LoD {2, 4, 6}
        // the reported rows lie in 2..5.
        index->push_back(at);
      }
      if (type == "FIRST") out->push_back(x[b * width + j]);
      if (type == "LAST") out->push_back(x[(e - 1) * width + j]);
    }
  }
}

// Dispatches by name to the routine under test. index is passed on only for MAX and MIN; the other
// types leave it untouched.
void Pool(const std::string& type, const float* x, float* out, int64_t* index,
          const std::vector<uint64_t>& lod, int64_t width, float pad) {
  if (type == "SUM") math::seq_pool_sum<float>(x, out, lod, width, pad);
  if (type == "AVERAGE") math::seq_pool_average<float>(x, out, lod, width, pad);
  if (type == "SQRT") math::seq_pool_sqrt<float>(x, out, lod, width, pad);
  if (type == "MAX") math::seq_pool_max<float>(x, out, index, lod, width, pad);
  if (type == "MIN") math::seq_pool_min<float>(x, out, index, lod, width, pad);
  if (type == "FIRST") math::seq_pool_first<float>(x, out, lod, width, pad);
  if (type == "LAST") math::seq_pool_last<float>(x, out, lod, width, pad);
}

// Crosses both kinds of data, every width, LoD and type, and a guard on either side of the
// buffers. The LoD {2, 4, 6} leaves the first two rows outside every sequence, and {0, 0} has no
// rows but still expects one row of padding.
TEST(SequencePoolingTest, MatchesPlainLoopsOnGuardedBuffers) {
  const std::vector<std::vector<uint64_t>> lods = {
      {0, 2, 2, 5}, {0, 7}, {0, 1, 4, 4, 9}, {2, 4, 6}, {0, 0}};
  test::ScopedDevice dev;
  for (bool random : {false, true}) {
    for (int64_t width : {1, 3, 4, 17}) {
      for (const std::vector<uint64_t>& lod : lods) {
        for (const char* type : kTypes) {
          for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
            SCOPED_TRACE(std::string(type) + " width " + std::to_string(width) + " lod back " +
                         std::to_string(lod.back()) + (random ? " random" : ""));
            // The last offset fixes the number of input rows, including any rows before the first
            // offset.
            const auto rows = static_cast<int64_t>(lod.back());
            const size_t seqs = lod.size() - 1;
            const std::vector<float> x = test::SmallIntsOrRandom(
                static_cast<size_t>(rows * width), static_cast<uint32_t>(width + rows), random);
            std::vector<double> want;
            std::vector<int64_t> want_index;
            Reference(type, x, lod, width, -9.f, &want, &want_index);
            std::vector<int64_t> got_index;
            // The lambda allocates fresh buffers on each run and overwrites got_index, so the
            // index check further down sees the last run.
            const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
              GuardedBuffer<float> in(x, guard);
              GuardedBuffer<float> out(seqs * static_cast<size_t>(width), guard);
              GuardedBuffer<int64_t> index(seqs * static_cast<size_t>(width), guard);
              // The canary is written before pooling, so an output element the routine skips does
              // not pass for a result.
              test::FillCanary(out.data(), out.size());
              Pool(type, in.data(), out.data(), index.data(), lod, width, -9.f);
              got_index = index.ToVector();
              return out.ToVector();
            });
            // Sums of small integers and picked elements are exact in float, so they are compared
            // with tolerance 0. Division and square root round, and so do sums of random values,
            // hence 1e-6 for those.
            const bool scaled = std::string(type) == "AVERAGE" || std::string(type) == "SQRT";
            EXPECT_TRUE(test::ExpectNear(want, got, random || scaled ? 1e-6 : 0.0));
            if (Indexed(type)) { EXPECT_EQ(got_index, want_index); }
          }
        }
      }
    }
  }
}

TEST(SequencePoolingTest, ALevelOfFewerThanTwoOffsetsWritesNothing) {
  for (const std::vector<uint64_t>& lod : {std::vector<uint64_t>{0}, std::vector<uint64_t>{}}) {
    for (const char* type : kTypes) {
      float x[2] = {1, 2};
      float out[2];
      int64_t index[2] = {7, 7};
      test::FillCanary(out, 2);
      Pool(type, x, out, index, lod, 2, 0.f);
      // The predicate accepts every position, so both elements are examined, and -1 means none of
      // them changed.
      EXPECT_EQ(test::FirstChanged(out, 2, [](size_t) { return true; }), -1) << type;
      EXPECT_EQ(index[0], 7) << type;
    }
  }
}

// The tie and NaN rules of max and min, and the divide / multiply of
// average, on sequence rows starting at row 1 (lod {1, 1 + rows}).
TEST(SequencePoolingTest, TieAndNanRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string type;
    int64_t width;
    std::vector<float> rows;  // after a leading unused row
    std::vector<float> want;
    std::vector<int64_t> want_index;
  };
  // Row 0 is the unused leading row, so indices count from 1. MAX over 3, 7, 7 at width 1 reports
  // the first 7, row 2; at width 2 two equal rows report the later one, also row 2. For {nan,
  // -inf} neither value compares greater than -FLT_MAX, so that is the result and the index stays
  // at the first row, 1. MIN mirrors this with FLT_MAX.
  const Case cases[] = {
      {"MAX", 1, {3, 7, 7}, {7}, {2}},
      {"MAX", 2, {7, 1, 7, 1}, {7, 1}, {2, 2}},
      {"MIN", 1, {2, 2}, {2}, {1}},
      {"MIN", 2, {2, 5, 2, 5}, {2, 5}, {2, 2}},
      {"MAX", 1, {nan, -inf}, {-FLT_MAX}, {1}},
      {"MIN", 1, {nan, inf}, {FLT_MAX}, {1}},
      // Width 2: a NaN in a later row keeps the value; max moves its index,
      // min keeps it.
      {"MAX", 2, {1, 2, nan, nan}, {1, 2}, {2, 2}},
      {"MIN", 2, {1, 2, nan, nan}, {1, 2}, {1, 1}},
      {"AVERAGE", 1, {1, 3}, {2}, {}},
      {"AVERAGE", 2, {1, 1, 3, 3}, {2, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " width " + std::to_string(c.width));
    // The leading row is zero, so a MIN that wrongly read it would return 0 instead of 2.
    std::vector<float> x(static_cast<size_t>(c.width), 0.f);
    x.insert(x.end(), c.rows.begin(), c.rows.end());
    // Converts the element count to rows. Four values at width 2 are 2 rows, giving the LoD {1,
    // 3}.
    const auto rows = static_cast<uint64_t>(c.rows.size()) / static_cast<uint64_t>(c.width);
    std::vector<float> out(static_cast<size_t>(c.width));
    std::vector<int64_t> index(static_cast<size_t>(c.width));
    Pool(c.type, x.data(), out.data(), index.data(), {1, 1 + rows}, c.width, 0.f);
    EXPECT_EQ(out, c.want);
    // An empty want_index marks the types that report no rows, whose index buffer is not compared.
    if (!c.want_index.empty()) { EXPECT_EQ(index, c.want_index); }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

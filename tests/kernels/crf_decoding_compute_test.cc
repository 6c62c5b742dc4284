// crf_decoding on the host against brute-force enumeration of every tag
// path, in the LoD and the padded form, ties included; the label mask,
// zero lengths and the fatal rows.
#include "kernels/host/crf_decoding_compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "operators/params/sequence_decoding.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/crf_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// Decode builds the transition tensor and the parameter record, launches the kernel and hands back
// the path with the dims of the output. The two enumeration tests call it twice per case: without
// labels, to compare the tags with CrfBestPath, and with labels made from the expected tags, to
// get marks of 0 and 1. The arguments pick the form: a length tensor means a padded batch, a null
// one means that the LoD of the emission bounds the sequences. The tie test calls ViterbiDecodeOne
// directly, and the death test fills its own record because Decode can only build a transition of
// d + 2 rows.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

struct Decoded {
  std::vector<int64_t> path;
  DDim dims;
};

Decoded Decode(const TensorZent& emission, const std::vector<float>& w, int64_t d,
               const TensorZent* length, const TensorZent* label) {
  // The output gets no dims here, so the dims returned show what shape the launch gave it.
  TensorZent transition, out;
  test::SetTensor<float>(&transition, {d + 2, d}, w);
  operators::CrfDecodingParam p;
  p.emission = &emission;
  p.transition = &transition;
  p.length = length;
  p.label = label;
  p.viterbi_path = &out;
  test::HostKernelFor("crf_decoding", kHostFloat, p)->Launch();
  return {test::Values<int64_t>(out), out.dims()};
}

TEST(CrfDecodingCompute, LoDFormEqualsEnumeration) {
  struct Case {
    int64_t d;
    std::vector<uint64_t> offsets;
    int lo, hi;  // small integers: exact scores, many ties
  };
  // Sequences stay at 4 steps and 3 tags or fewer, so there are at most 81 paths to enumerate for
  // each. Offsets {0, 4, 4, 6} hold an empty sequence in the middle, and the range 0 to 0 makes
  // all 16 paths of its case tie.
  const std::vector<Case> cases = {
      {1, {0, 3}, -2, 2},      {2, {0, 1, 3, 7}, -1, 1}, {3, {0, 4, 4, 6}, -2, 2},
      {3, {0, 2, 5, 9}, 0, 1}, {2, {0, 4}, 0, 0},        {3, {0, 1}, -3, 3},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    const int64_t rows = static_cast<int64_t>(c.offsets.back());
    TensorZent emission;
    test::SetTensor<float>(&emission, {rows, c.d}, test::SmallInts(rows * c.d, 11 + i, c.lo, c.hi));
    emission.set_lod({c.offsets});
    const std::vector<float> w = test::SmallInts((c.d + 2) * c.d, 23 + i, c.lo, c.hi);
    const Decoded got = Decode(emission, w, c.d, nullptr, nullptr);
    EXPECT_EQ(got.dims, DDim({rows, 1}));
    std::vector<int64_t> want;
    for (size_t s = 0; s + 1 < c.offsets.size(); ++s) {
      const int64_t n = static_cast<int64_t>(c.offsets[s + 1] - c.offsets[s]);
      // An empty sequence owns no rows, so it adds nothing to the path and the next sequence
      // follows directly.
      if (n == 0) continue;
      // Offsets count rows, and a row holds d scores: with offsets {0, 4, 4, 6} and d 3 the last
      // sequence starts at float 12.
      const std::vector<int64_t> best =
          test::CrfBestPath(emission.data<float>() + c.offsets[s] * c.d, w, n, c.d);
      want.insert(want.end(), best.begin(), best.end());
    }
    EXPECT_EQ(got.path, want);

    // With labels: 1 where the label is the decoded tag.
    std::vector<int64_t> labels(want.size());
    // Odd positions get a tag that cannot match. With d 1 the tags {0, 0, 0} give labels {0, 1, 0}
    // and marks {1, 0, 1}; a wrong label may thus be d itself, one past the last tag.
    for (size_t k = 0; k < labels.size(); ++k) labels[k] = k % 2 == 0 ? want[k] : want[k] + 1;
    TensorZent label;
    test::SetTensor<int64_t>(&label, {rows, 1}, labels);
    label.set_lod({c.offsets});
    const Decoded marked = Decode(emission, w, c.d, nullptr, &label);
    for (size_t k = 0; k < labels.size(); ++k) EXPECT_EQ(marked.path[k], k % 2 == 0 ? 1 : 0);
  }
}

TEST(CrfDecodingCompute, PaddedFormEqualsEnumeration) {
  struct Case {
    int64_t d, l;
    std::vector<int64_t> lengths;
  };
  const std::vector<Case> cases = {
      {2, 3, {2, 3}},
      {3, 4, {4, 0, 1}},
      {1, 2, {2}},
      {3, 4, {3, 4}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    const int64_t s = static_cast<int64_t>(c.lengths.size());
    TensorZent emission, length, label;
    // The steps past a sequence's length hold scores too, so a decoder that ran on into them could
    // end up with another path.
    test::SetTensor<float>(&emission, {s, c.l, c.d}, test::SmallInts(s * c.l * c.d, 5 + i, -2, 2));
    test::SetTensor<int64_t>(&length, {s}, c.lengths);
    const std::vector<float> w = test::SmallInts((c.d + 2) * c.d, 7 + i, -2, 2);
    const Decoded got = Decode(emission, w, c.d, &length, nullptr);
    EXPECT_EQ(got.dims, DDim({s, c.l}));
    // Starts at 0 because the output must be 0 past each length; a sequence of length 0 keeps a
    // whole row of zeros.
    std::vector<int64_t> want(s * c.l, 0);
    for (int64_t q = 0; q < s; ++q) {
      if (c.lengths[q] == 0) continue;
      // Sequences lie l steps apart whatever their lengths: with l 4 and d 3, sequence 2 starts at
      // float 24 of the emission and at entry 8 of the path.
      const std::vector<int64_t> best =
          test::CrfBestPath(emission.data<float>() + q * c.l * c.d, w, c.lengths[q], c.d);
      std::copy(best.begin(), best.end(), want.begin() + q * c.l);
    }
    EXPECT_EQ(got.path, want);

    // Labels equal to the decoded tags everywhere (0 past the lengths): only
    // positions inside a sequence are marked.
    test::SetTensor<int64_t>(&label, {s, c.l}, want);
    const Decoded marked = Decode(emission, w, c.d, &length, &label);
    for (int64_t q = 0; q < s; ++q) {
      for (int64_t j = 0; j < c.l; ++j) {
        // Past the length the label and the padded path are both 0, so comparing the two alone
        // would mark those positions 1.
        EXPECT_EQ(marked.path[q * c.l + j], j < c.lengths[q] ? 1 : 0);
      }
    }
  }
}

TEST(CrfDecodingCompute, TiesGoToTheSmallestTagAndNaNIsNeverChosen) {
  const std::vector<float> zeros(5 * 3, 0.f);
  // Filled with -1, which is no tag, so an entry left unwritten shows up in the comparison.
  std::vector<int64_t> path(4, -1);
  const std::vector<float> e(4 * 3, 1.f);
  // With equal emissions and zero transitions all 81 paths score 4, and the rule for ties alone
  // decides the result.
  kernels::host::ViterbiDecodeOne(e.data(), zeros.data(), 4, 3, path.data());
  EXPECT_EQ(path, (std::vector<int64_t>{0, 0, 0, 0}));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In step 0 the NaN sits at tag 0, where a maximum that started from the first score would keep
  // it, as comparisons with NaN are false. Tag 2 wins with -50 over -100; in step 1 tags 0 and 2
  // tie at -50 + 5 = -45 and the smaller is taken, which gives {2, 0}.
  const std::vector<float> e_nan = {nan, -100.f, -50.f, 5.f, nan, 5.f};
  std::vector<int64_t> two(2, -1);
  kernels::host::ViterbiDecodeOne(e_nan.data(), zeros.data(), 2, 3, two.data());
  EXPECT_EQ(two, (std::vector<int64_t>{2, 0}));
}

TEST(CrfDecodingComputeDeathTest, MalformedLengthsLabelsAndTransitions) {
  struct Case {
    const char* label;
    std::vector<int64_t> e_dims;
    LoD lod;
    std::vector<int64_t> t_dims;
    std::vector<int64_t> lengths;  // padded form when not empty
    std::vector<int64_t> label_dims;
    const char* fatal;
  };
  // A length equal to the padding is allowed: in the first row Length[0] is 3 of 3 and passes, and
  // the message names Length[1]. With 2 tags the transition needs 2 + 2 = 4 rows.
  const std::vector<Case> cases = {
      {"length past the padding",
       {2, 3, 2},
       {},
       {4, 2},
       {3, 4},
       {},
       "Length[1] is 4, outside [0, 3]"},
      {"negative length", {2, 3, 2}, {}, {4, 2}, {-1, 1}, {}, "Length[0] is -1"},
      {"lengths short", {2, 3, 2}, {}, {4, 2}, {3}, {}, "must hold one length per sequence"},
      {"transition rows", {4, 2}, {{0, 4}}, {3, 2}, {}, {}, "Transition {3,2} must be [4, 2]"},
      {"two-level LoD",
       {4, 2},
       {{0, 1}, {0, 4}},
       {4, 2},
       {},
       {},
       "Check failed: (lod.size() == 1UL): 2!==1"},
      {"LoD past the rows", {4, 2}, {{0, 5}}, {4, 2}, {}, {}, "LoD of crf_decoding Emission"},
      {"label short", {4, 2}, {{0, 4}}, {4, 2}, {}, {3, 1}, "must hold one tag per position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int64_t n = 1;
    for (int64_t v : c.e_dims) n *= v;
    TensorZent emission, length, label;
    test::SetTensor<float>(&emission, c.e_dims, std::vector<float>(n, 1.f));
    emission.set_lod(c.lod);
    int64_t tn = c.t_dims[0] * c.t_dims[1];
    if (!c.lengths.empty()) {
      test::SetTensor<int64_t>(&length, {static_cast<int64_t>(c.lengths.size())}, c.lengths);
    }
    if (!c.label_dims.empty()) {
      test::SetTensor<int64_t>(&label, c.label_dims,
                               std::vector<int64_t>(c.label_dims[0] * c.label_dims[1], 0));
      // The label's LoD covers exactly its own rows, so the short label is at odds with the
      // emission only, 3 tags against 4 positions.
      label.set_lod({{0, static_cast<uint64_t>(c.label_dims[0])}});
    }
    TensorZent transition, out;
    test::SetTensor<float>(&transition, c.t_dims, std::vector<float>(tn, 0.f));
    operators::CrfDecodingParam p;
    p.emission = &emission;
    p.transition = &transition;
    p.length = c.lengths.empty() ? nullptr : &length;
    p.label = c.label_dims.empty() ? nullptr : &label;
    p.viterbi_path = &out;
    // The launch dies in a child process, so the loop goes on to the next row. The messages
    // contain brackets and parentheses, which a plain regular expression would take as syntax.
    EXPECT_DEATH(test::HostKernelFor("crf_decoding", kHostFloat, p)->Launch(),
                 test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

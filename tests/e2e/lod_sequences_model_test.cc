// Models built with the tooling over LoD sequences, run through the light
// predictor with the LoD set on the public input: a batch split by a mask,
// each side processed and merged back (per row under a LoD level, and per
// sequence); CRF decoding of emissions; CTC alignment of 64-bit tokens in
// both modes; an image cut into window rows feeding fc, whose output keeps
// the per-image LoD, and windows that find no position in the image.
// Checked against plain loops as the inputs change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/crf_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/sequence_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ElementsOf;
using test::FeedInput;

constexpr int64_t kWidth = 3;

// One predictor serves both runs, so the second run has to cope with a row count, sequence count
// and masks that differ from the first. Output 0 is checked against the row mask and output 1
// against the sequence mask, both over the same input x.
TEST(SplitMergeModel, BranchesRejoinInMaskOrder) {
  test::ScopedDevice dev;
  dev.Threads(2);
  // Created ahead of the predictor, so that the check below covers what is logged while the model
  // is loaded.
  test::LogRecorder log;
  DizirPredictor predictor(networks::SplitMergeModel(kWidth), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  struct Run {
    std::vector<uint64_t> offsets;
    std::vector<bool> row_mask, seq_mask;
  };
  // A run needs offsets.back() row flags and offsets.size() - 1 sequence flags: 5 and 2 in the
  // first, 6 and 4 in the second. The second sequence of the second run goes from 1 to 1, so its
  // flag selects a branch for no rows at all.
  const std::vector<Run> runs = {
      {{0, 2, 5}, {1, 0, 0, 1, 1}, {0, 1}},
      {{0, 1, 1, 4, 6}, {0, 1, 1, 0, 1, 0}, {1, 0, 0, 1}},
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    const Run& run = runs[r];
    const int64_t rows = static_cast<int64_t>(run.offsets.back());
    const std::vector<float> x = test::SmallInts(rows * kWidth, 5 + r, -4, 4);
    FeedInput<float>(predictor, 0, x, {rows, kWidth});
    predictor.GetInput(0)->set_lod({run.offsets});
    FeedInput<bool>(predictor, 1, run.row_mask, {rows, 1});
    const int64_t seqs = static_cast<int64_t>(run.offsets.size()) - 1;
    FeedInput<bool>(predictor, 2, run.seq_mask, {seqs, 1});
    predictor.Run();

    std::vector<float> want_rows(x.size()), want_seqs(x.size());
    for (int64_t i = 0; i < rows; ++i) {
      for (int64_t c = 0; c < kWidth; ++c) {
        const float v = x[i * kWidth + c];
        // A value of 3 becomes 7 in a row whose flag is set and -3 in one whose flag is clear. A
        // row merged back from the wrong side or into the wrong place therefore shows.
        want_rows[i * kWidth + c] = run.row_mask[i] ? v * 2.f + 1.f : -v;
      }
    }
    for (int64_t s = 0; s < seqs; ++s) {
      // Offsets count rows, so they are scaled by kWidth to reach elements: the sequence from row
      // 2 to 5 covers elements 6 to 14. An empty sequence gives an empty range.
      for (uint64_t k = run.offsets[s] * kWidth; k < run.offsets[s + 1] * kWidth; ++k) {
        // The two branches agree on values of 0 and above; only negative ones tell them apart, as
        // -2 gives 0 on one side and 2 on the other.
        want_seqs[k] = run.seq_mask[s] ? std::max(x[k], 0.f) : std::abs(x[k]);
      }
    }
    const LoD lod = {run.offsets};
    for (int o = 0; o < 2; ++o) {
      const TensorZent* out = predictor.GetOutput(o);
      EXPECT_EQ(out->dims(), DDim({rows, kWidth}));
      EXPECT_EQ(out->lod(), lod);
      EXPECT_EQ(ElementsOf<float>(out), o == 0 ? want_rows : want_seqs);
    }
  }
}

constexpr int64_t kTags = 3;

// Called once for the model and once for the reference path, so it must return the same 15 values
// each time.
std::vector<float> Transition() { return test::SmallInts((kTags + 2) * kTags, 31, -2, 2); }

TEST(CrfDecodingModel, PathsEqualEnumeration) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(networks::CrfDecodingModel(kTags, Transition()), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const std::vector<float> w = Transition();
  // The first set holds sequences of 3, 1 and 4 rows; the second begins with an empty one.
  for (const std::vector<uint64_t>& offsets :
       {std::vector<uint64_t>{0, 3, 4, 8}, std::vector<uint64_t>{0, 0, 2}}) {
    const int64_t rows = static_cast<int64_t>(offsets.back());
    const std::vector<float> e = test::SmallInts(rows * kTags, 3 + rows, -3, 3);
    FeedInput<float>(predictor, 0, e, {rows, kTags});
    predictor.GetInput(0)->set_lod({offsets});
    predictor.Run();
    std::vector<int64_t> want;
    for (size_t s = 0; s + 1 < offsets.size(); ++s) {
      const int64_t n = static_cast<int64_t>(offsets[s + 1] - offsets[s]);
      // An empty sequence adds no tags, so the joined paths still come to one tag per input row.
      if (n == 0) continue;
      const std::vector<int64_t> p = test::CrfBestPath(e.data() + offsets[s] * kTags, w, n, kTags);
      want.insert(want.end(), p.begin(), p.end());
    }
    const TensorZent* path = predictor.GetOutput(0);
    EXPECT_EQ(path->dims(), DDim({rows, 1}));
    EXPECT_EQ(path->lod(), LoD{offsets});
    EXPECT_EQ(ElementsOf<int64_t>(path), want);
  }
}

TEST(CtcAlignModel, BothModesDropBlanksAndRepeats) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(networks::CtcAlignModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int64_t n = 3 + run, w = 5;
    std::vector<int64_t> tokens(n * w), lengths(n);
    // Evaluated from left to right: the remainder of 4 halved is 0 or 1, and it switches a value
    // of 0 to 5 off or on. Run 0 starts 0 1 2 0 0 5 0 0 0 3.
    for (int64_t k = 0; k < n * w; ++k) tokens[k] = (k * 7 + run) % 4 / 2 * ((k + run) % 6);
    // Lengths stay within 0 to w: 0, 3, 0 in run 0 and 1, 4, 1, 4 in run 1, so rows without any
    // valid token are covered too.
    for (int64_t i = 0; i < n; ++i) lengths[i] = (i * 3 + run) % (w + 1);
    // The middle sequence is empty, and the last offset has to equal the number of tokens fed, 15
    // and then 20.
    const std::vector<uint64_t> offsets = {0, 4, 4, static_cast<uint64_t>(n * w)};
    FeedInput<int64_t>(predictor, 0, tokens, {n * w, 1});
    predictor.GetInput(0)->set_lod({offsets});
    // The same tokens go in twice: above as one column divided by the LoD, here as n rows of w
    // whose valid part is given by the lengths.
    FeedInput<int64_t>(predictor, 1, tokens, {n, w});
    FeedInput<int64_t>(predictor, 2, lengths, {n, 1});
    predictor.Run();

    std::vector<int64_t> want;
    std::vector<uint64_t> want_offsets = {0};
    for (size_t s = 0; s + 1 < offsets.size(); ++s) {
      // Starts over for each sequence, so a token equal to the last one of the sequence before is
      // kept. Tokens are never negative, so -1 matches none of them.
      int64_t prev = -1;
      for (uint64_t k = offsets[s]; k < offsets[s + 1]; ++k) {
        if (tokens[k] != 0 && tokens[k] != prev) want.push_back(tokens[k]);
        // Blanks are remembered as well: 2 2 would give one 2, but 2 0 2 gives two. In run 0 the
        // first sequence, 0 1 2 0, becomes 1 2, and the offsets end up as 0, 2, 2, 7.
        prev = tokens[k];
      }
      want_offsets.push_back(want.size());
    }
    const TensorZent* aligned = predictor.GetOutput(0);
    // When nothing is left in any sequence, the expected data is a single -1, while the offsets
    // stay as counted above.
    if (want.empty()) want = {-1};
    EXPECT_EQ(ElementsOf<int64_t>(aligned), want);
    EXPECT_EQ(aligned->lod(), LoD{want_offsets});

    // Slots behind the kept tokens are expected to hold -7, in the part past a row's length as
    // well.
    std::vector<int64_t> want_rows(n * w, -7), want_lengths(n);
    for (int64_t i = 0; i < n; ++i) {
      int64_t kept = 0;
      for (int64_t k = 0; k < lengths[i]; ++k) {
        // The blank is 5 in this mode, and 0 is an ordinary token; neighbours are not compared, so
        // repeats stay. Row 1 of run 0 has length 3 and starts 5 0 0: it becomes 0 0 -7 -7 -7 with
        // length 2.
        if (tokens[i * w + k] != 5) want_rows[i * w + kept++] = tokens[i * w + k];
      }
      want_lengths[i] = kept;
    }
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({n, w}));
    EXPECT_EQ(ElementsOf<int64_t>(predictor.GetOutput(1)), want_rows);
    EXPECT_EQ(ElementsOf<int64_t>(predictor.GetOutput(2)), want_lengths);
  }
}

constexpr int64_t kC = 2, kH = 4, kW = 5, kK = 2, kOut = 3;

// Eight rows, one for each value of a flattened window, by kOut columns; the reference below
// indexes it as k * kOut + o.
std::vector<float> FcWeight() { return test::SmallInts(kC * kK * kK * kOut, 41, -2, 2); }

// im2sequence (2 x 2 windows, stride 1 down and 2 across, one row of padding
// on top) -> fc.
std::string Im2SeqBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("img", mw::var_type::kFP32, {-1, kC, kH, kW});
  b.AddTensorVar("seq", mw::var_type::kFP32, {-1, kC * kK * kK});
  b.AddTensorVar("fc_w", mw::var_type::kFP32, {kC * kK * kK, kOut}, true);
  b.AddTensorVar("proj", mw::var_type::kFP32, {-1, kOut});
  b.AddFeed("img", 0);
  b.AddOp("im2sequence")
      .Input("X", {"img"})
      .Output("Out", {"seq"})
      .SetInts("kernels", {kK, kK})
      .SetInts("strides", {1, 2})
      .SetInts("paddings", {1, 0, 0, 0});
  // With one leading dimension kept as rows, each window row of 8 values is projected by itself to
  // kOut values.
  b.AddOp("fc")
      .Input("Input", {"seq"})
      .Input("W", {"fc_w"})
      .Output("Out", {"proj"})
      .SetInt("in_num_col_dims", 1);
  b.AddFetch("proj", 0);
  mw::ContainerWriter writer(2);
  // The parameter is stored under the name that the variable and the W input use, which is why
  // only the image is fed.
  writer.set_program(prog).AddParam(mw::MakeParam("fc_w", {kC * kK * kK, kOut}, FcWeight()));
  return writer.ToBytes();
}

TEST(Im2SequenceFcModel, WindowRowsProjectedPerImage) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(Im2SeqBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const std::vector<float> w = FcWeight();
  // Padding 1 on top: rows (4 + 1 - 2) / 1 + 1 = 4; columns (5 - 2) / 2 + 1 = 2.
  const int64_t out_h = 4, out_w = 2, width = kC * kK * kK;
  for (const int64_t n : {2, 1}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const std::vector<float> img = test::SmallInts(n * kC * kH * kW, 7 + n, -3, 3);
    FeedInput<float>(predictor, 0, img, {n, kC, kH, kW});
    predictor.Run();
    std::vector<float> want;
    std::vector<uint64_t> offsets = {0};
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t oh = 0; oh < out_h; ++oh) {
        for (int64_t ow = 0; ow < out_w; ++ow) {
          // Flattened by channel first, then window row, then window column. This order must match
          // the rows of the weight, or the products below pair the wrong values.
          std::vector<float> row;
          for (int64_t c = 0; c < kC; ++c) {
            for (int64_t ky = 0; ky < kK; ++ky) {
              for (int64_t kx = 0; kx < kK; ++kx) {
                // Taking off the top padding puts the first window row at y = -1, which reads as
                // zero. The largest y is 3 + 1 - 1 = 3 and the largest xx is 2 + 1 = 3, both
                // inside the 4 x 5 image, so no other bound needs a test.
                const int64_t y = oh + ky - 1, xx = ow * 2 + kx;
                row.push_back(y < 0 ? 0.f : img[((i * kC + c) * kH + y) * kW + xx]);
              }
            }
          }
          for (int64_t o = 0; o < kOut; ++o) {
            float acc = 0.f;
            for (int64_t k = 0; k < width; ++k) acc += row[k] * w[k * kOut + o];
            want.push_back(acc);
          }
        }
      }
      // Each image adds 4 * 2 = 8 rows, so a batch of 2 gives 0, 8, 16. No LoD is set on the input
      // here: the expected one comes from the batch alone.
      offsets.push_back(offsets.back() + out_h * out_w);
    }
    const TensorZent* proj = predictor.GetOutput(0);
    EXPECT_EQ(proj->dims(), DDim({n * out_h * out_w, kOut}));
    EXPECT_EQ(proj->lod(), LoD{offsets});
    EXPECT_EQ(ElementsOf<float>(proj), want);
  }
}

// im2sequence alone on X [1, kC, kH, kW]; paddings as the attribute lists
// them (top, left, bottom, right).
std::string Im2SeqOnlyBytes(const std::vector<int32_t>& kernels,
                            const std::vector<int32_t>& paddings) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("img", mw::var_type::kFP32, {-1, kC, kH, kW});
  // Both dimensions are left open, as the row width depends on the kernels passed in.
  b.AddTensorVar("seq", mw::var_type::kFP32, {-1, -1});
  b.AddFeed("img", 0);
  b.AddOp("im2sequence")
      .Input("X", {"img"})
      .Output("Out", {"seq"})
      .SetInts("kernels", kernels)
      .SetInts("strides", {1, 1})
      .SetInts("paddings", paddings);
  b.AddFetch("seq", 0);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The result is read through the predictor's own output pointer, so the predictor has to outlive
// its use.
const TensorZent* RunIm2SeqOnly(DizirPredictor& predictor) {
  FeedInput<float>(predictor, 0, test::SmallInts(kC * kH * kW, 3), {1, kC, kH, kW});
  predictor.Run();
  return predictor.GetOutput(0);
}

// A window wider than the padded image, beside a padded height of about
// 2^31 rows: no window position across, so no rows and no work at all
// (not c * kh * kw * out_h steps that write nothing).
TEST(Im2SequenceFcModel, NoWindowPositionGivesTheEmptySequenceAtOnce) {
  struct Case {
    const char* label;
    std::vector<int32_t> kernels, paddings;
    int64_t width;
  };
  // In the first case the window is 2^30 wide against an image width of 5, and a row would hold 2
  // * 2^30 = 2^31 values, more than int32 can hold, hence the 64-bit width. In the second the
  // window is 6 wide and the padded height is 4 + 2^31.
  const Case cases[] = {
      {"huge kernel", {1, 1 << 30}, {0, 0, 0, 0}, kC * (int64_t{1} << 30)},
      {"huge padding", {2, kW + 1}, {1 << 30, 0, 1 << 30, 0}, kC * 2 * (kW + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DizirPredictor predictor(Im2SeqOnlyBytes(c.kernels, c.paddings), true);
    const TensorZent* seq = RunIm2SeqOnly(predictor);
    // The row width is still reported although there are no rows, and the LoD keeps one empty
    // sequence for the one image.
    EXPECT_EQ(seq->dims(), DDim({0, c.width}));
    EXPECT_EQ(seq->lod(), (LoD{{0, 0}}));
  }
}

TEST(Im2SequenceFcModel, NegativePaddingsAreFatal) {
  // The negative value sits once in the first entry and once in the last, so a check of only one
  // end of the list would not pass.
  for (const std::vector<int32_t>& paddings :
       {std::vector<int32_t>{-1, 0, 0, 0}, std::vector<int32_t>{0, 0, 0, -2}}) {
    SCOPED_TRACE(::testing::PrintToString(paddings));
    // The predictor is built inside the statement, so the test accepts the message whether it
    // comes from loading the model or from running it.
    EXPECT_DEATH(
        {
          DizirPredictor predictor(Im2SeqOnlyBytes({2, 2}, paddings), true);
          RunIm2SeqOnly(predictor);
        },
        "im2sequence: \"paddings\" needs 4 non-negative values");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// split_lod_tensor, merge_lod_tensor, crf_decoding, ctc_align and
// im2sequence: their records, shapes, soft checks and fatal refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/im2sequence.h"
#include "operators/params/lod_split_merge.h"
#include "operators/params/sequence_decoding.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

// Level is 1 here and 0 in Merge(), so the record checks below see a different value for each
// operator.
mw::OpDef Split() {
  return MakeOp("split_lod_tensor")
      .Input("X", {"x"})
      .Input("Mask", {"m"})
      .Output("OutTrue", {"t"})
      .Output("OutFalse", {"f"})
      .SetInt("level", 1);
}

mw::OpDef Merge() {
  return MakeOp("merge_lod_tensor")
      .Input("X", {"x"})
      .Input("Mask", {"m"})
      .Input("InTrue", {"t"})
      .Input("InFalse", {"f"})
      .Output("Out", {"o"})
      .SetInt("level", 0);
}

TEST(SplitMergeLodTensorOp, RecordsAndShapes) {
  {
    // The tensors have empty dims, which the shape check would refuse for the mask. Attach still
    // succeeds, because it fills the record without looking at shapes.
    OpHarness h(Split());
    for (const char* n : {"x", "m", "t", "f"}) h.AddTensor({n, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::SplitLodTensorParam>();
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.mask, h.tensor("m"));
    EXPECT_EQ(p.out_true, h.tensor("t"));
    EXPECT_EQ(p.out_false, h.tensor("f"));
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(h.op()->OpDebugName(), "split_lod_tensor");
  }
  {
    OpHarness h(Merge());
    for (const char* n : {"x", "m", "t", "f", "o"}) h.AddTensor({n, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::MergeLodTensorParam>();
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.in_true, h.tensor("t"));
    EXPECT_EQ(p.in_false, h.tensor("f"));
    EXPECT_EQ(p.out, h.tensor("o"));
    EXPECT_EQ(p.level, 0);
    EXPECT_EQ(h.op()->OpDebugName(), "merge_lod_tensor");
  }
  // A LoD ending at 9 cannot belong to an X of 7 rows, so finding it on OutTrue afterwards shows
  // that shape inference left the old LoD alone.
  const LoD stale = {{0, 9}};
  // Both split outputs take the full dims of X, {7, 3}, however the mask would divide the rows.
  // Merge takes the dims of InTrue, {4, 3}, not those of X, and its mask of 2 rows is accepted
  // beside an X of 7. A mask must have rank 2 and then width 1: {7} fails on rank, {7, 2} passes
  // that and fails on width.
  const std::vector<OpCase> cases = {
      {"split like X, LoD untouched",
       Split(),
       {{"x", {7, 3}}, {"m", {7, 1}}, {"t", {}, stale}, {"f", {}}},
       {{"t", {7, 3}, stale}, {"f", {7, 3}}}},
      {"empty mask",
       Split(),
       {{"x", {0, 3}}, {"m", {0, 1}}, {"t", {}}, {"f", {}}},
       {{"t", {0, 3}}}},
      {"split mask rank 1",
       Split(),
       {{"x", {7, 3}}, {"m", {7}}, {"t", {}}, {"f", {}}},
       {},
       {"mask_dims.size() == 2 test error!"}},
      {"split mask width 2",
       Split(),
       {{"x", {7, 3}}, {"m", {7, 2}}, {"t", {}}, {"f", {}}},
       {},
       {"mask_dims[1] == 1 test error!"}},
      {"merge like InTrue",
       Merge(),
       {{"x", {7, 3}}, {"m", {2, 1}}, {"t", {4, 3}}, {"f", {3, 3}}, {"o", {}}},
       {{"o", {4, 3}}}},
      {"merge mask width 2",
       Merge(),
       {{"x", {7, 3}}, {"m", {2, 2}}, {"t", {4, 3}}, {"f", {3, 3}}, {"o", {}}},
       {},
       {"mask_dims[1] == 1 test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Label and Length are optional, and adding Length selects the padded form. The calls below drop
// the result of Input(), so they rely on it changing op in place.
mw::OpDef Crf(bool label, bool length) {
  mw::OpDef op = MakeOp("crf_decoding")
                     .Input("Emission", {"e"})
                     .Input("Transition", {"w"})
                     .Output("ViterbiPath", {"p"});
  if (label) op.Input("Label", {"l"});
  if (length) op.Input("Length", {"n"});
  return op;
}

TEST(CrfDecodingOp, RecordShapesAndSoftChecks) {
  {
    // Label is declared with an empty variable list and Length is not declared at all; both must
    // end up as null pointers in the record.
    OpHarness h(Crf(false, false).Input("Label", {}));
    for (const char* n : {"e", "w", "p"}) h.AddTensor({n, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::CrfDecodingParam>();
    EXPECT_EQ(p.emission, h.tensor("e"));
    EXPECT_EQ(p.transition, h.tensor("w"));
    EXPECT_EQ(p.viterbi_path, h.tensor("p"));
    EXPECT_EQ(p.label, nullptr);
    EXPECT_EQ(p.length, nullptr);
    EXPECT_EQ(h.op()->OpDebugName(), "crf_decoding");
  }
  const LoD lod = {{0, 4, 10}};
  // Transition has two rows more than it has tags, so {7, 5} fits 5 tags and {6, 5} fails as 6 - 2
  // = 4. Without Length the path is {10, 1} and carries the LoD of Emission; with it, {4, 12, 5}
  // gives {4, 12}. A tag extent of -1 skips the comparison with Transition. A label may drop its
  // trailing 1, so {10} is accepted, but {10, 2} is not, and its first extent must match Emission:
  // 9 rows against 10 are refused.
  const std::vector<OpCase> cases = {
      {"LoD form",
       Crf(false, false),
       {{"e", {10, 5}, lod}, {"w", {7, 5}}, {"p", {}}},
       {{"p", {10, 1}, lod}}},
      {"padded form",
       Crf(false, true),
       {{"e", {4, 12, 5}}, {"w", {7, 5}}, {"n", {4}}, {"p", {}}},
       {{"p", {4, 12}}}},
      {"label [10]",
       Crf(true, false),
       {{"e", {10, 5}, lod}, {"w", {7, 5}}, {"l", {10}}, {"p", {}}},
       {{"p", {10, 1}, lod}}},
      {"unknown tags skip the tag check",
       Crf(false, false),
       {{"e", {10, -1}, lod}, {"w", {7, 5}}, {"p", {}}},
       {{"p", {10, 1}, lod}}},
      {"padded needs rank 3",
       Crf(false, true),
       {{"e", {10, 5}}, {"w", {7, 5}}, {"n", {4}}, {"p", {}}},
       {},
       {"emission_dims.size() == 3 test error!"}},
      {"no positions",
       Crf(false, false),
       {{"e", {0, 5}}, {"w", {7, 5}}, {"p", {}}},
       {},
       {"emission_dims[0] != 0 test error!"}},
      {"transition rows",
       Crf(false, false),
       {{"e", {10, 5}, lod}, {"w", {6, 5}}, {"p", {}}},
       {},
       {"transition_dims[0] - 2 == transition_dims[1] test error!"}},
      {"tags differ",
       Crf(false, false),
       {{"e", {10, 6}, lod}, {"w", {7, 5}}, {"p", {}}},
       {},
       {"emission_dims[emission_dims.size() - 1] == transition_dims[transition_dims.size() - 1] "
        "test error!"}},
      {"label [10, 2]",
       Crf(true, false),
       {{"e", {10, 5}, lod}, {"w", {7, 5}}, {"l", {10, 2}}, {"p", {}}},
       {},
       {"(label_dims.size() == 2UL && label_dims[1] == 1) || label_dims.size() == 1UL test "
        "error!"}},
      {"padded label [4, 12, 2]",
       Crf(true, true),
       {{"e", {4, 12, 5}}, {"w", {7, 5}}, {"l", {4, 12, 2}}, {"n", {4}}, {"p", {}}},
       {},
       {"(label_dims.size() == 3UL && label_dims[2] == 1) || label_dims.size() == 2UL test "
        "error!"}},
      {"label rows",
       Crf(true, false),
       {{"e", {10, 5}, lod}, {"w", {7, 5}}, {"l", {9, 1}}, {"p", {}}},
       {},
       {"emission_dims[0] == label_dims[0] test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The attributes are given distinct values that the record test reads back. With lengths set,
// InputLength and OutputLength are added as a pair; a test that wants only one of them has to add
// it itself.
mw::OpDef Ctc(bool lengths) {
  mw::OpDef op = MakeOp("ctc_align")
                     .Input("Input", {"i"})
                     .Output("Output", {"o"})
                     .SetInt("blank", 3)
                     .SetBool("merge_repeated", false)
                     .SetInt("padding_value", -1);
  if (lengths) op.Input("InputLength", {"il"}).Output("OutputLength", {"ol"});
  return op;
}

TEST(CtcAlignOp, RecordAndShapes) {
  {
    OpHarness h(Ctc(true));
    for (const char* n : {"i", "il", "o", "ol"}) h.AddTensor({n, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::CtcAlignParam>();
    EXPECT_EQ(p.input, h.tensor("i"));
    EXPECT_EQ(p.input_length, h.tensor("il"));
    EXPECT_EQ(p.output, h.tensor("o"));
    EXPECT_EQ(p.output_length, h.tensor("ol"));
    EXPECT_EQ(p.blank, 3);
    EXPECT_FALSE(p.merge_repeated);
    EXPECT_EQ(p.padding_value, -1);
    EXPECT_EQ(h.op()->OpDebugName(), "ctc_align");
  }
  const LoD lod = {{0, 3, 8}};
  // Output copies the dims of Input, and OutputLength those of InputLength. The operator needs
  // some source of sequence lengths, either a LoD on Input or an InputLength, and the last case
  // offers neither.
  const std::vector<OpCase> cases = {
      {"LoD input", Ctc(false), {{"i", {8, 1}, lod}, {"o", {}}}, {{"o", {8, 1}}}},
      {"padded input",
       Ctc(true),
       {{"i", {4, 20}}, {"il", {4, 1}}, {"o", {}}, {"ol", {}}},
       {{"o", {4, 20}}, {"ol", {4, 1}}}},
      {"no LoD, no lengths",
       Ctc(false),
       {{"i", {8, 1}}, {"o", {}}},
       {},
       {"!input_lod.empty() || input_length != nullptr test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // A length input without the length output leaves OutputLength unbound.
  OpHarness h(Ctc(false).Input("InputLength", {"il"}));
  h.AddTensor({"i", {4, 20}});
  h.AddTensor({"il", {4, 1}});
  h.AddTensor({"o", {}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  // InferShape has to cope with a null OutputLength even though InputLength is bound, so it cannot
  // take one as proof of the other.
  h.InferShape();
  EXPECT_EQ(h.KernelParam<operators::CtcAlignParam>().output_length, nullptr);
}

// Paddings are passed in attribute order: the first and third values pad the height, the second
// and fourth the width.
mw::OpDef Im2Seq(std::vector<int32_t> kernels, std::vector<int32_t> strides,
                 std::vector<int32_t> paddings) {
  return MakeOp("im2sequence")
      .Input("X", {"x"})
      .Output("Out", {"o"})
      .SetInts("kernels", kernels)
      .SetInts("strides", strides)
      .SetInts("paddings", paddings);
}

TEST(Im2SequenceOp, RecordAndShapes) {
  {
    // Y is declared with an empty variable list, so it must come out as null, and out_stride is
    // left unset to show its default of {1, 1}.
    OpHarness h(Im2Seq({3, 3}, {1, 1}, {1, 2, 3, 4}).Input("Y", {}));
    h.AddTensor({"x", {}});
    h.AddTensor({"o", {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::Im2SequenceParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Y, nullptr);
    EXPECT_EQ(p.Out, h.tensor("o"));
    EXPECT_EQ(p.kernels, (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(p.strides, (std::vector<int32_t>{1, 1}));
    // The record regroups the attribute into a height pair and a width pair, so {1, 2, 3, 4}
    // becomes {1, 3, 2, 4}. Code that reads the record must not use the attribute's order.
    EXPECT_EQ(p.paddings, (std::vector<int32_t>{1, 3, 2, 4}));
    EXPECT_EQ(p.out_stride, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(h.op()->OpDebugName(), "im2suquence");
  }
  {
    // The counterpart of the block above: Y is bound and out_stride given, and both must reach the
    // record unchanged.
    OpHarness h(
        Im2Seq({2, 2}, {1, 1}, {0, 0, 0, 0}).Input("Y", {"y"}).SetInts("out_stride", {2, 3}));
    for (const char* n : {"x", "y", "o"}) h.AddTensor({n, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::Im2SequenceParam>();
    EXPECT_EQ(p.Y, h.tensor("y"));
    EXPECT_EQ(p.out_stride, (std::vector<int32_t>{2, 3}));
  }
  // Out has one row per window position over all images and one column per value in a window. For
  // {2, 3, 8, 10} with a 3x3 kernel and stride 1 there are 8 - 3 + 1 = 6 by 10 - 3 + 1 = 8
  // positions, so 2 * 6 * 8 = 96 rows and 3 * 3 * 3 = 27 columns. Padding the height gives (4 + 2
  // - 2) / 2 + 1 = 3 by 3 positions, 9 rows; padding the width gives 2 by 4, 8 rows. A kernel of
  // height 5 on height 4 gives 4 - 5 + 1 = 0, so an empty Out and no refusal.
  const std::vector<OpCase> cases = {
      {"defaults",
       Im2Seq({3, 3}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {2, 3, 8, 10}}, {"o", {}}},
       {{"o", {96, 27}}}},
      {"height paddings first and third",
       Im2Seq({2, 2}, {2, 2}, {1, 0, 1, 0}),
       {{"x", {1, 1, 4, 6}}, {"o", {}}},
       {{"o", {9, 4}}}},
      {"width paddings second and fourth",
       Im2Seq({2, 2}, {2, 2}, {0, 1, 0, 1}),
       {{"x", {1, 1, 4, 6}}, {"o", {}}},
       {{"o", {8, 4}}}},
      {"window past the image",
       Im2Seq({5, 2}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {2, 1, 4, 6}}, {"o", {}}},
       {{"o", {0, 10}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SequenceOpsDeathTest, RefusedDescriptions) {
  // Two kinds of missing argument are told apart: one declared but absent from the scope fails
  // with "No var found", while one the description never declares fails on the is_dispensable
  // check. The split case without level is built by hand because Split() sets it. For im2sequence,
  // count and sign share one message, so strides {1} and {0, 1} expect the same text, and
  // out_stride, though optional, is held to the same rule once given.
  const std::vector<OpCase> cases = {
      {"crf_decoding unbound emission",
       Crf(false, false),
       {{"w", {7, 5}}, {"p", {}}},
       {},
       {},
       "Check failed: var: No var found for e"},
      {"split_lod_tensor unbound mask",
       Split(),
       {{"x", {7, 3}}, {"t", {}}, {"f", {}}},
       {},
       {},
       "Check failed: var: No var found for m"},
      {"split_lod_tensor without level",
       MakeOp("split_lod_tensor")
           .Input("X", {"x"})
           .Input("Mask", {"m"})
           .Output("OutTrue", {"t"})
           .Output("OutFalse", {"f"}),
       {{"x", {7, 3}}, {"m", {7, 1}}, {"t", {}}, {"f", {}}},
       {},
       {},
       "level"},
      {"ctc_align no Input",
       MakeOp("ctc_align").Output("Output", {"o"}).SetInt("blank", 0),
       {{"o", {}}},
       {},
       {},
       "Check failed: is_dispensable || is_have_input: "},
      {"ctc_align no Output",
       MakeOp("ctc_align").Input("Input", {"i"}).SetInt("blank", 0),
       {{"i", {8, 1}}},
       {},
       {},
       "Check failed: is_dispensable || is_have_output: "},
      {"im2sequence rank 3",
       Im2Seq({2, 2}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {1, 4, 6}}, {"o", {}}},
       {},
       {},
       "must be [N, C, H, W]"},
      {"im2sequence zero stride",
       Im2Seq({2, 2}, {0, 1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 4, 6}}, {"o", {}}},
       {},
       {},
       "\"strides\" needs 2 positive values"},
      {"im2sequence short strides",
       Im2Seq({2, 2}, {1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 4, 6}}, {"o", {}}},
       {},
       {},
       "\"strides\" needs 2 positive values"},
      {"im2sequence short paddings",
       Im2Seq({2, 2}, {1, 1}, {0, 0}),
       {{"x", {1, 1, 4, 6}}, {"o", {}}},
       {},
       {},
       "\"paddings\" needs 4 values"},
      {"im2sequence short kernels",
       Im2Seq({2}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 4, 6}}, {"o", {}}},
       {},
       {},
       "\"kernels\" needs 2 positive values"},
      {"im2sequence zero out_stride",
       Im2Seq({2, 2}, {1, 1}, {0, 0, 0, 0}).SetInts("out_stride", {1, 0}),
       {{"x", {1, 1, 4, 6}}, {"o", {}}},
       {},
       {},
       "\"out_stride\" needs 2 positive values"},
      {"im2sequence unbound Out",
       Im2Seq({2, 2}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 4, 6}}},
       {},
       {},
       "Check failed: var: No var found for o"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

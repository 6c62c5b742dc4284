// sequence_reshape, sequence_reverse, sequence_pool, sequence_conv,
// sequence_pool_concat and sequence_reverse_embedding: output dims and LoD,
// soft lines, fatal texts and the records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/lookup_table.h"
#include "operators/params/sequence.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Checks how sequence operators derive output dims and LoD from their inputs, and which bad inputs
// give a soft line or end the process. The builders fix the variable names and common attributes,
// and callers chain further setters for the variations. Table rows go through ExpectOpCase, which
// covers both passing and failing input. The record test attaches an OpHarness per operator and
// compares pointers and attributes, including values that the definition never set.
mw::OpDef Reshape(int32_t new_dim) {
  return MakeOp("sequence_reshape").Input("X", {"x"}).Output("Out", {"out"}).SetInt("new_dim",
                                                                                     new_dim);
}
// The operator calls its output Y, but it is bound to the variable "out" so that the shared out
// spec fits these rows too.
mw::OpDef Reverse() { return MakeOp("sequence_reverse").Input("X", {"x"}).Output("Y", {"out"}); }
// Names the optional MaxIndex output, so rows using this builder also list the idx tensor. The
// first record block builds its own definition to leave that output out.
mw::OpDef Pool() {
  return MakeOp("sequence_pool")
      .Input("X", {"x"})
      .Output("Out", {"out"})
      .Output("MaxIndex", {"idx"})
      .SetString("pooltype", "MAX");
}
// The stride defaults to 1, the only value the shape check accepts. The start must lie above
// -length and at most at 0, so with length 3 the choices are -2, -1 and 0.
mw::OpDef Conv(int32_t start, int32_t length, int32_t stride = 1) {
  return MakeOp("sequence_conv")
      .Input("X", {"x"})
      .Input("Filter", {"f"})
      .Output("Out", {"out"})
      .SetInt("contextStart", start)
      .SetInt("contextStride", stride)
      .SetInt("contextLength", length);
}
// The pool types stay at two entries however many inputs are passed. The one-input use below is a
// fatal case that ends on the absent LoD.
mw::OpDef PoolConcat(std::vector<std::string> inputs) {
  return MakeOp("sequence_pool_concat")
      .Input("X", inputs)
      .Output("Out", {"out"})
      .SetStrings("pooltype", {"SUM", "MAX"});
}
// Callers can set padding_idx again on the result; the later value is the one that reaches the
// record.
mw::OpDef ReverseEmbedding() {
  return MakeOp("sequence_reverse_embedding")
      .Input("W", {"w"})
      .Input("Ids", {"ids"})
      .Output("Out", {"out"})
      .SetInt64("padding_idx", -1);
}

TEST(SequencePoolConvOps, ShapesAndSoftChecks) {
  const TensorSpec out{"out", {}};
  const TensorSpec idx{"idx", {}};
  // Three sequences of 2, 3 and 5 rows, ending at the 10 rows of the X it is meant for. One row
  // below pairs it with a 2-row X on purpose.
  const LoD three = {{0, 2, 5, 10}};
  // Reshape keeps the element count and divides: 6*4 = 24 gives 3 rows of 8, while width 5 gives 4
  // rows because the division rounds down. Pool makes one row per sequence of the last level, so
  // {0, 2, 5, 7, 10} gives 4 rows whatever the level above holds. Conv keeps X's rows and LoD and
  // takes its width from the filter, whose rows must be length times X's width, 3*4 = 12.
  // Pool_concat adds the widths, 3 + 4 = 7, and takes its 2 rows from the first input's sequences.
  const std::vector<OpCase> cases = {
      {"reshape 8", Reshape(8), {{"x", {6, 4}}, out}, {{"out", {3, 8}}}},
      {"reshape 5 truncates", Reshape(5), {{"x", {6, 4}}, out}, {{"out", {4, 5}}}},
      {"reshape rank", Reshape(5), {{"x", {6, 4, 1}}, out}, {},
       {"x_dims.size() == 2U check failed!", "3 != 2"}},
      {"reverse", Reverse(), {{"x", {5, 2}, {{0, 2, 5}}}, out}, {{"out", {5, 2}, {{0, 2, 5}}}}},
      {"pool one level", Pool(), {{"x", {10, 8}, three}, out, idx},
       {{"out", {3, 8}}, {"idx", {3, 8}}}},
      {"pool two levels", Pool(), {{"x", {10, 8}, {{0, 1, 4}, {0, 2, 5, 7, 10}}}, out, idx},
       {{"out", {4, 8}}, {"idx", {4, 8}}}},
      {"pool three levels", Pool(), {{"x", {10, 8}, {{0, 1}, {0, 1}, {0, 10}}}, out, idx}, {},
       {"2UL >= lod.size() check failed!", "2 < 3"}},
      {"pool rows", Pool(), {{"x", {2, 8}, three}, out, idx}, {},
       {"dims[0] >= (static_cast<int64_t>(lod[0].size()) - 1) check failed!", "2 < 3"}},
      {"conv", Conv(-1, 3), {{"x", {7, 4}, {{0, 3, 7}}}, {"f", {12, 5}}, out},
       {{"out", {7, 5}, {{0, 3, 7}}}}},
      {"conv start 1", Conv(1, 3), {{"x", {7, 4}, {{0, 7}}}, {"f", {12, 5}}, out}, {},
       {"0 >= context_start check failed!", "0 < 1"}},
      {"conv start -3", Conv(-3, 3), {{"x", {7, 4}, {{0, 7}}}, {"f", {12, 5}}, out}, {},
       {"context_start > -context_length check failed!", "-3 <= -3"}},
      {"conv stride 2", Conv(-1, 3, 2), {{"x", {7, 4}, {{0, 7}}}, {"f", {12, 5}}, out}, {},
       {"param_.contextStride == 1UL check failed!", "2 != 1"}},
      {"conv filter rows", Conv(-1, 3), {{"x", {7, 4}, {{0, 7}}}, {"f", {11, 5}}, out}, {},
       {"filter_dims[0] == context_length * in_dims[1] check failed!", "11 != 12"}},
      {"conv levels", Conv(-1, 3), {{"x", {7, 4}}, {"f", {12, 5}}, out}, {},
       {"lod.size() == 1UL check failed!", "0 != 1"}},
      {"conv padding listed without names", Conv(-1, 3).Input("PaddingData", {}),
       {{"x", {7, 4}, {{0, 7}}}, {"f", {12, 5}}, out}, {{"out", {7, 5}, {{0, 7}}}}},
      {"pool_concat", PoolConcat({"a", "b"}), {{"a", {5, 3}, {{0, 2, 5}}}, {"b", {5, 4}}, out},
       {{"out", {2, 7}, {{0, 1, 2}}}}},
      {"reverse_embedding", ReverseEmbedding(),
       {{"w", {100, 16}}, {"ids", {9, 1}, {{0, 4, 9}}}, out}, {{"out", {9, 16}, {{0, 4, 9}}}}},
      {"reverse_embedding ids width", ReverseEmbedding(),
       {{"w", {100, 16}}, {"ids", {9, 2}, {{0, 9}}}, out}, {},
       {"ids_dims[ids_rank - 1] == 1 check failed!", "2 != 1"}},
      {"reverse_embedding without Out", ReverseEmbedding(),
       {{"w", {100, 16}}, {"ids", {9, 1}, {{0, 9}}}}, {}, {"param_.Out test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SequencePoolConvOpsDeathTest, FatalTexts) {
  const TensorSpec out{"out", {}};
  const TensorSpec idx{"idx", {}};
  // "pool LoD past the rows" uses 4 rows for 2 sequences, so the soft row check passes and the
  // offset 9 is what ends the run. Conv is stricter than that: offsets ending at 6 are refused for
  // 7 rows, although they stay inside X. A PaddingData argument is fatal once it names a variable,
  // while the table above accepts the same argument with an empty name list.
  const std::vector<OpCase> cases = {
      {"reverse without LoD", Reverse(), {{"x", {5, 2}}, out}, {}, {},
       "Check failed: (param_.X->lod().empty() == false): 1!==0 Input(X) Tensor of "
       "SequenceReverseOp does not contain LoD information."},
      {"reverse rank 1", Reverse(), {{"x", {5}, {{0, 5}}}, out}, {}, {},
       "Check failed: (param_.X->dims().size() >= 2): 1!>=2 Rank of Input(X) must be not less "
       "than 2."},
      {"reshape new_dim 0", Reshape(0), {{"x", {6, 4}}, out}, {}, {},
       "sequence_reshape: new_dim must be positive"},
      {"pool without LoD", Pool(), {{"x", {10, 8}}, out, idx}, {}, {}, "sequence_pool: X has no LoD"},
      {"pool LoD past the rows", Pool(), {{"x", {4, 8}, {{0, 2, 9}}}, out, idx}, {}, {},
       "LoD of X: the last offset is past the rows"},
      {"conv padding named", Conv(-1, 3).Input("PaddingData", {"p"}),
       {{"x", {7, 4}, {{0, 7}}}, {"f", {12, 5}}, {"p", {2, 4}}, out}, {}, {},
       "padding_data_arguments.size() == 0 check failed! 1 != 0"},
      {"conv trainable padding", Conv(-1, 3).SetBool("paddingTrainable", true),
       {{"x", {7, 4}, {{0, 7}}}, {"f", {12, 5}}, out}, {}, {},
       "!opdesc.GetAttr<bool>(\"paddingTrainable\") test error!"},
      {"conv LoD short of the rows", Conv(-1, 3), {{"x", {7, 4}, {{0, 6}}}, {"f", {12, 5}}, out},
       {}, {}, "LoD of X: the last offset is not the row count"},
      {"pool_concat no input", MakeOp("sequence_pool_concat").Input("X", {}).Output("Out", {"out"})
                                   .SetStrings("pooltype", {}),
       {out}, {}, {},
       "Check failed: (param_.X.size() >= 1): 0!>=1 The number of input sequences is at least "
       "two."},
      {"pool_concat without LoD", PoolConcat({"a"}), {{"a", {5, 3}}, out}, {}, {},
       "sequence_pool_concat: the first input has no LoD"},
      {"reverse_embedding without LoD", ReverseEmbedding(), {{"w", {100, 16}}, {"ids", {9, 1}}, out},
       {}, {},
       "Check failed: (param_.Ids->lod().empty() == false): 1!==0 Input(Ids) Tensor of "
       "SequenceReverseEmbeddingOp does not contain LoD information."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SequencePoolConvOps, Records) {
  {
    // Built by hand because Pool() would name MaxIndex, and this block needs it absent. The
    // pad_value attribute is left out as well, to see the default of 0.
    OpHarness h(MakeOp("sequence_pool").Input("X", {"x"}).Output("Out", {"out"})
                    .SetString("pooltype", "SUM"));
    h.AddTensor({"x", {4, 2}, {{0, 4}}});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    // Runs after CheckShape on a single sequence {0, 4}, so the 4 rows of X become one row of
    // width 2.
    h.InferShape();
    EXPECT_EQ(h.op()->OpDebugName(), "sequence_pool");
    const auto& p = h.KernelParam<operators::SequencePoolParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.MaxIndex, nullptr);  // not named: the kernel keeps its own
    EXPECT_EQ(p.pool_type, "SUM");
    EXPECT_EQ(p.pad_value, 0.f);
    EXPECT_EQ(h.dims("out"), DDim({1, 2}));
  }
  {
    OpHarness h(Pool().SetFloat("pad_value", 2.5f));
    for (const char* t : {"x", "out", "idx"}) h.AddTensor({t, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::SequencePoolParam>();
    EXPECT_EQ(p.MaxIndex, h.tensor("idx"));
    // 2.5 has an exact binary form, so comparing floats with plain equality is sound here.
    EXPECT_EQ(p.pad_value, 2.5f);
  }
  {
    // The start, stride and length are -2, 1 and 4, all different, so attributes bound to the
    // wrong fields would show up.
    OpHarness h(Conv(-2, 4));
    for (const char* t : {"x", "f", "out"}) h.AddTensor({t, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::SequenceConvParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Filter, h.tensor("f"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.contextStart, -2);
    EXPECT_EQ(p.contextStride, 1);
    EXPECT_EQ(p.contextLength, 4);
  }
  {
    OpHarness h(ReverseEmbedding().SetInt64("padding_idx", 3));
    for (const char* t : {"w", "ids", "out"}) h.AddTensor({t, {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->OpDebugName(), "sequence_reverse_embedding");
    // This operator fills the lookup table record, not one of its own, so changes to that record
    // affect it too.
    const auto& p = h.KernelParam<operators::LookupTableParam>();
    EXPECT_EQ(p.W, h.tensor("w"));
    EXPECT_EQ(p.Ids, h.tensor("ids"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.padding_idx, 3);
    // Neither is_test nor entry is set in the definition, so this and the next check pin down
    // values that attaching supplies.
    EXPECT_TRUE(p.is_test);
    EXPECT_EQ(p.entry, "none");
  }
  {
    OpHarness h(PoolConcat({"a", "b"}));
    for (const char* t : {"a", "b", "out"}) h.AddTensor({t, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::SequencePoolConcatParam>();
    // The order matters as well as the contents: the pointers must follow the order in which the
    // names were given.
    EXPECT_EQ(p.X, (std::vector<TensorZent*>{h.tensor("a"), h.tensor("b")}));
    EXPECT_EQ(p.pool_type, (std::vector<std::string>{"SUM", "MAX"}));
  }
  {
    OpHarness h(Reshape(3));
    for (const char* t : {"x", "out"}) h.AddTensor({t, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::SequenceReshapeParam>();
    // The fields are x and output in this record, where the other sequence records use X and Out.
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.output, h.tensor("out"));
    EXPECT_EQ(p.new_dim, 3);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

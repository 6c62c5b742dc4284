// shape, assign_value and the sequence operators that expand, pad, unpad
// and mask: output dims and LoD, the soft lines and fatal texts, the
// records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/assign.h"
#include "operators/params/sequence.h"
#include "operators/params/tensor_info.h"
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

// Builds small operator definitions, runs them on named tensors and compares inferred dims, LoD,
// messages and bound records with literals. The builders fix variable names such as x, y and out,
// so the tensors in a case must use the same names to be found. Two tests are tables whose rows go
// to ExpectOpCase. The others drive an OpHarness directly: tensors are added first, then Attach
// binds them, then CheckShape and InferShape run where a test needs them. Records are read only
// after Attach has succeeded.
mw::OpDef Shape() { return MakeOp("shape").Input("Input", {"x"}).Output("Out", {"out"}); }
// The dtype is preset to 5 and no value list is set, so a caller chains on the list it wants. Rows
// that leave the lists out would have nothing to match the element count of shape against.
mw::OpDef AssignValue(std::vector<int32_t> shape) {
  return MakeOp("assign_value").Output("Out", {"out"}).SetInts("shape", shape).SetInt("dtype", 5);
}
// A ref_level of -1 is accepted in place of an index. Other values must index an existing level of
// Y's LoD, so 2 is refused for a Y with two levels.
mw::OpDef Expand(int32_t ref_level) {
  return MakeOp("sequence_expand")
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .SetInt("ref_level", ref_level);
}
// With -1 the padded length comes from the longest sequence in X. A positive value is used as
// given but must not be below that longest length.
mw::OpDef Pad(int32_t padded_length) {
  return MakeOp("sequence_pad")
      .Input("X", {"x"})
      .Input("PadValue", {"v"})
      .Output("Out", {"out"})
      .Output("Length", {"len"})
      .SetInt("padded_length", padded_length);
}
mw::OpDef Unpad() {
  return MakeOp("sequence_unpad").Input("X", {"x"}).Input("Length", {"len"}).Output("Out", {"out"});
}
// Takes no ref_level: Y must carry exactly one LoD level, and X must have one row per sequence in
// it.
mw::OpDef ExpandAs() {
  return MakeOp("sequence_expand_as").Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"out"});
}

TEST(SequenceExpandPadOps, ShapesAndSoftChecks) {
  // The empty dims are a starting state that inference is expected to replace. The spec is shared
  // because Out starts out the same in nearly all rows.
  const TensorSpec out{"out", {}};
  const TensorSpec len{"len", {}};
  // PadValue in its one-element form. The other accepted form has the dims of one time step, which
  // is {4} for an X of {7, 4}.
  const TensorSpec one{"v", {1}};
  // A row holds a name, the operator, its tensors, the expected outputs and then the expected soft
  // lines. In "expand groups" X has sequences of 1 and 2 rows, repeated 2 and 3 times as Y's
  // offsets {0, 2, 5} say, so Out has 1*2 + 2*3 = 8 rows. The "expand level sizes" text "3 != 4"
  // counts offsets, not sequences. In "pad longest" the offsets {0, 2, 7} give lengths 2 and 5,
  // hence {2, 5, 4}, and Length gets one entry per sequence.
  const std::vector<OpCase> cases = {
      {"shape", Shape(), {{"x", {2, 3, 4}}, out}, {{"out", {3}}}},
      {"shape of rank 0", Shape(), {{"x", {}}, out}, {{"out", {0}}}},
      {"assign_value", AssignValue({2, 3}).SetFloats("fp32_values", {1, 2, 3, 4, 5, 6}), {out},
       {{"out", {2, 3}}}},
      {"assign_value whatever dtype says",
       AssignValue({2, 3}).SetInt("dtype", 2).SetFloats("fp32_values", {1, 2, 3, 4, 5, 6}), {out},
       {{"out", {2, 3}}}},
      {"assign_value rank 0", AssignValue({}).SetFloats("fp32_values", {1}), {out}, {{"out", {}}}},
      {"assign_value count",
       AssignValue({2, 3})
           .SetFloats("fp32_values", {1, 2, 3, 4, 5})
           .SetInts("int32_values", {1, 2, 3, 4, 5})
           .SetInt64s("int64_values", {1, 2, 3, 4, 5})
           .SetInts("bool_values", {1, 0, 1, 0, 1}),
       {out},
       {},
       {"shape_num == int32_values.size() || shape_num == fp32_values.size() || shape_num == "
        "int64_values.size() || shape_num == bool_values.size() test error!"}},
      {"expand rows", Expand(-1), {{"x", {2, 8}}, {"y", {5, 1}, {{0, 2, 5}}}, out},
       {{"out", {5, 8}}}},
      {"expand groups", Expand(-1), {{"x", {3, 8}, {{0, 1, 3}}}, {"y", {5, 1}, {{0, 2, 5}}}, out},
       {{"out", {8, 8}, {{0, 1, 3}}}}},
      {"expand two x levels", Expand(-1),
       {{"x", {3, 8}, {{0, 1}, {0, 3}}}, {"y", {5, 1}, {{0, 2, 5}}}, out}, {},
       {"x_lod.size() <= 1 test error!"}},
      {"expand y without LoD", Expand(-1), {{"x", {2, 8}}, {"y", {5, 1}}, out}, {},
       {"y_lod.size() > 0 test error!"}},
      {"expand ref_level 2", Expand(2), {{"x", {2, 8}}, {"y", {5, 1}, {{0, 2}, {0, 2, 5}}}, out},
       {},
       {"ref_level == -1 || (ref_level >= 0 && ref_level < static_cast<int>(y_lod.size())) test "
        "error!"}},
      {"expand level sizes", Expand(0),
       {{"x", {3, 8}, {{0, 1, 3}}}, {"y", {3, 1}, {{0, 1, 2, 3}}}, out}, {},
       {"x_lod[0].size() == y_lod[ref_level].size() check failed!", "3 != 4"}},
      {"pad longest", Pad(-1), {{"x", {7, 4}, {{0, 2, 7}}}, one, out, len},
       {{"out", {2, 5, 4}}, {"len", {2}}}},
      {"pad 6", Pad(6), {{"x", {7, 4}, {{0, 2, 7}}}, one, out, len}, {{"out", {2, 6, 4}}}},
      {"pad value step", Pad(-1), {{"x", {7, 4}, {{0, 2, 7}}}, {"v", {4}}, out, len},
       {{"out", {2, 5, 4}}}},
      {"unpad passes, dims untouched", Unpad(), {{"x", {3, 5, 2}}, {"len", {3}}, {"out", {9}}},
       {{"out", {9}}}},
      {"expand_as", ExpandAs(), {{"x", {3, 4}}, {"y", {7, 1}, {{0, 2, 3, 7}}}, out},
       {{"out", {7, 4}, {{0, 2, 3, 7}}}}},
      {"expand_as sequences", ExpandAs(), {{"x", {3, 4}}, {"y", {3, 1}, {{0, 2, 3}}}, out}, {},
       {"static_cast<size_t>(x_dims[0]) == y_lod[0].size() - 1 check failed!", "3 != 2"}},
      {"expand_as rank", ExpandAs(), {{"x", {3, 4, 1}}, {"y", {7, 1}, {{0, 2, 3, 7}}}, out}, {},
       {"x_dims.size() == 2 check failed!", "3 != 2"}},
      {"expand_as levels", ExpandAs(), {{"x", {3, 4}}, {"y", {7, 1}}, out}, {},
       {"y_lod.size() == 1 check failed!", "0 != 1"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, so keep the suffix when
// renaming or adding suites.
TEST(SequenceExpandPadOpsDeathTest, FatalTexts) {
  const TensorSpec out{"out", {}};
  const TensorSpec len{"len", {}};
  const TensorSpec one{"v", {1}};
  // The fatal text is the sixth field, so the expected outputs and soft lines before it are given
  // as {}. It may be an excerpt, as in "pad value rank 0". Several rows break one rule while
  // keeping the neighbouring ones: the offsets {0, 5, 2, 7} still end at X's 7 rows, so only the
  // ordering check can refuse them, and {5, 7, 9, 12} still describes three sequences ending at
  // Y's 12 rows, so only its first offset is wrong.
  const std::vector<OpCase> cases = {
      {"pad 4", Pad(4), {{"x", {7, 4}, {{0, 2, 7}}}, one, out, len}, {}, {},
       "Check failed: (real_padded_length >= max_seq_len): 4!>=5 The SequencePadOp "
       "Attr(padded_length) should be greater than or equal to the length of the longest original "
       "sequence. But the padded_length we received is 4, the length of the longest original "
       "sequence is 5"},
      {"pad value [2]", Pad(-1), {{"x", {7, 4}, {{0, 2, 7}}}, {"v", {2}}, out, len}, {}, {},
       "Check failed: ((pad_value_dims == DDim({1})) || (pad_value_dims == time_step_dims) == "
       "true): 0!==1 The SequencePad OP Input(PadValue) must be a scalar or a tensor whiose shape "
       "equals to time steps in sequences"},
      {"pad value rank 0", Pad(-1), {{"x", {7, 4}, {{0, 2, 7}}}, {"v", {}}, out, len}, {}, {},
       "0!==1 The SequencePad OP Input(PadValue) must be a scalar"},
      {"pad LoD mismatch", Pad(-1), {{"x", {7, 4}, {{0, 2, 6}}}, one, out, len}, {}, {},
       "Check failed: (x_dims[0] == static_cast<int64_t>(x_lod_0.back())): 7!==6 The "
       "SequencePadOp Input(X)'s lod info mismatches the actual tensor shape. The 1st dimension of "
       "Input(X)'s lod info is 6, the 1st dimension of actual tensor shape is 7"},
      {"pad without LoD", Pad(-1), {{"x", {7, 4}}, one, out, len}, {}, {},
       "Check failed: (x_lod.empty() == false): 1!==0 The SequencePad OP Input(X) must hold lod "
       "info."},
      {"pad level {0}", Pad(-1), {{"x", {0, 4}, {{0}}}, one, out, len}, {}, {},
       "Check failed: (x_lod_0.size() >= 2): 1!>=2 The size of SequencePadOp Input(X)'s lod info "
       "can't be less than 2. But the size we received is 1"},
      {"pad rank 1", Pad(-1), {{"x", {7}, {{0, 7}}}, one, out, len}, {}, {},
       "Check failed: (x_dims.size() >= 2): 1!>=2 The rank of SequencePad OP Input(x) can't be "
       "less than 2. But the rank we received is 1"},
      {"pad decreasing LoD", Pad(-1), {{"x", {7, 4}, {{0, 5, 2, 7}}}, one, out, len}, {}, {},
       "LoD of X, level 0: offset 2 is 2, below offset 1 (5)"},
      {"unpad rank", Unpad(), {{"x", {3}}, {"len", {3}}, out}, {}, {},
       "Check failed: x_dims.size() >= 2: Rank of X can't be less than 2"},
      {"unpad length rank", Unpad(), {{"x", {3, 5}}, {"len", {3, 1}}, out}, {}, {},
       "Check failed: len_dims.size() == 1: Rank of Length should be 1"},
      {"unpad first dims", Unpad(), {{"x", {3, 5, 2}}, {"len", {4}}, out}, {}, {},
       "Check failed: x_dims[0] == len_dims[0]: X and Length should have the same 1st dim"},
      {"expand_as offset not 0", ExpandAs(), {{"x", {3, 4}}, {"y", {12, 1}, {{5, 7, 9, 12}}}, out},
       {}, {}, "LoD of Y, level 0: the first offset is not 0"},
      {"expand decreasing ref", Expand(-1), {{"x", {2, 8}}, {"y", {5, 1}, {{0, 3, 2}}}, out}, {},
       {}, "LoD of Y, level 0: offset 2 is 2, below offset 1 (3)"},
      {"shape unnamed var", MakeOp("shape").Input("Input", {"nowhere"}).Output("Out", {"out"}),
       {out}, {}, {}, "No var found for nowhere"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// A LoD changed after the first run's CheckShape is refused by the next
// inference.
TEST(SequenceExpandPadOpsDeathTest, LaterRunsRecheckTheLoD) {
  // The statement runs in a child process, so the harness is built inside it and its changes don't
  // reach the parent. The first InferShape must pass, with 2 rows for 2 sequences. Growing X to 3
  // rows then makes the second call fail. The message is matched so that a death at some earlier
  // step doesn't count as success.
  EXPECT_DEATH(
      {
        OpHarness h(Expand(-1));
        h.AddTensor({"x", {2, 8}});
        h.AddTensor({"y", {5, 1}, {{0, 2, 5}}});
        h.AddTensor({"out", {}});
        h.Attach();
        h.CheckShape();
        h.InferShape();
        h.tensor("x")->Resize({3, 8});
        h.InferShape();
      },
      "X rows do not match the sequences of Y's level 0");
  // Here the change comes between CheckShape and the first InferShape. The new offsets {0, 7}
  // still end at Y's 7 rows, but they describe one sequence instead of three, so only the
  // comparison with X's 3 rows can fail.
  EXPECT_DEATH(
      {
        OpHarness h(ExpandAs());
        h.AddTensor({"x", {3, 4}});
        h.AddTensor({"y", {7, 1}, {{0, 2, 3, 7}}});
        h.AddTensor({"out", {}});
        h.Attach();
        h.CheckShape();
        h.tensor("y")->set_lod({{0, 7}});
        h.InferShape();
      },
      "X rows differ from Y's sequences");
}

// The braces give each operator its own harness and let h and p be reused as names. A failing
// ASSERT in one block returns from the whole test, so the later blocks are then not run.
TEST(SequenceExpandPadOps, Records) {
  {
    OpHarness h(MakeOp("sequence_mask").Input("X", {"x"}).Output("Y", {"y"}).SetInt("maxlen", 4)
                    .SetInt("out_dtype", 5));
    h.AddTensor({"x", {3}});
    h.AddTensor({"y", {}});
    // Asserted rather than expected, because the record read below is only meaningful once the
    // operator is attached.
    ASSERT_TRUE(h.Attach());
    EXPECT_TRUE(h.CheckShape());
    EXPECT_EQ(h.op()->OpDebugName(), "sequence_mask");
    // The reference points at the attached operator's record, so it must not be used after h goes
    // out of scope.
    const auto& p = h.KernelParam<operators::SequenceMaskParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    // The optional input was not named in the definition, which leaves a null pointer and the
    // maxlen attribute as the only length given.
    EXPECT_EQ(p.MaxLenTensor, nullptr);
    EXPECT_EQ(p.Y, h.tensor("y"));
    EXPECT_EQ(p.maxlen, 4);
    EXPECT_EQ(p.out_dtype, 5);
  }
  {
    // The same operator with the optional length tensor named: the pointer must now be bound, even
    // though maxlen is also set.
    OpHarness h(MakeOp("sequence_mask")
                    .Input("X", {"x"})
                    .Input("MaxLenTensor", {"m"})
                    .Output("Y", {"y"})
                    .SetInt("maxlen", -1)
                    .SetInt("out_dtype", 2));
    h.AddTensor({"x", {3}});
    h.AddTensor({"m", {1}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.KernelParam<operators::SequenceMaskParam>().MaxLenTensor, h.tensor("m"));
  }
  {
    // Only one of the four value lists is set. Attach must accept that and leave the other three
    // empty in the record, not fail on the absent attributes.
    OpHarness h(AssignValue({2}).SetInts("int32_values", {4, 5}));
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    // The debug name is spelled with a space, unlike the operator type "assign_value".
    EXPECT_EQ(h.op()->OpDebugName(), "assign value");
    const auto& p = h.KernelParam<operators::AssignValueParam>();
    EXPECT_EQ(p.shape, (std::vector<int32_t>{2}));
    EXPECT_EQ(p.dtype, 5);
    EXPECT_TRUE(p.fp32_values.empty());
    EXPECT_EQ(p.int32_values, (std::vector<int32_t>{4, 5}));
    EXPECT_TRUE(p.int64_values.empty());
    EXPECT_TRUE(p.bool_values.empty());
    EXPECT_EQ(p.Out, h.tensor("out"));
  }
  {
    OpHarness h(Shape());
    h.AddTensor({"x", {2}});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    // Capitalised, unlike the operator type "shape", so the two strings are not interchangeable.
    EXPECT_EQ(h.op()->OpDebugName(), "Shape");
    EXPECT_EQ(h.KernelParam<operators::ShapeParam>().X, h.tensor("x"));
  }
  {
    OpHarness h(Pad(-1));
    // Empty dims are enough here because neither CheckShape nor InferShape is called. With the
    // dims and LoD these leave, the pad checks would be fatal.
    for (const char* t : {"x", "v", "out", "len"}) h.AddTensor({t, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::SequencePadParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.PadValue, h.tensor("v"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.Length, h.tensor("len"));
    // The record keeps the raw -1; attaching doesn't turn it into a length.
    EXPECT_EQ(p.padded_length, -1);
  }
  {
    OpHarness h(Expand(0));
    for (const char* t : {"x", "y", "out"}) h.AddTensor({t, {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::SequenceExpandParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Y, h.tensor("y"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    // Zero is a real level index here, distinct from the -1 that other cases use.
    EXPECT_EQ(p.ref_level, 0);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

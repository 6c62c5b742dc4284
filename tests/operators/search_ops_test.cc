// The text-matching search operators: what each binds (the kernel's copy of
// the record), its soft and fatal checks with their exact texts, and the
// inferred dims and LoD, from tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/dense.h"
#include "operators/params/search.h"
#include "operators/params/softmax.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::AttentionPaddingMaskParam;
using operators::MatchMatrixTensorParam;
using operators::MatMulParam;
using operators::SearchFcParam;
using operators::SearchGrnnParam;
using operators::SearchSeqFcParam;
using operators::SequenceArithmeticParam;
using operators::SequenceTopkAvgPoolingParam;
using operators::SoftmaxParam;
using operators::VarConv2DParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Adds the tensors before attaching, because the operator looks its names up at that point. It
// returns void, as ASSERT_TRUE requires.
void Attach(OpHarness* h, const std::vector<TensorSpec>& tensors) {
  for (const TensorSpec& t : tensors) h->AddTensor(t);
  ASSERT_TRUE(h->Attach());
}

// The parameter sets only the attribute; the middle extent of W has to equal it, and a case can
// make the two disagree.
mw::OpDef MatchMatrix(int dim_t) {
  return MakeOp("match_matrix_tensor")
      .Input("X", {"x"})
      .Input("W", {"w"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .Output("Tmp", {"tmp"})
      .SetInt("dim_t", dim_t);
}

// Covers three outcomes: inferred shapes, outputs left as they were, and refusal, either by a
// logged line or by a fatal message. The sizes in the large cases lie around the limit of a signed
// 32-bit integer, 2147483647.
TEST(MatchMatrixTensorOpDeathTest, ShapesChecksAndThirtyTwoBitSizes) {
  // Both outputs start as {9}, which no inference here gives, so a row that expects {9} proves
  // they were not touched.
  const std::vector<TensorSpec> kept = {{"out", {9}}, {"tmp", {9}}};
  auto with = [&](std::vector<TensorSpec> t) {
    t.insert(t.end(), kept.begin(), kept.end());
    return t;
  };
  // Two sequences on each side: x has lengths 2 and 3, y has lengths 3 and 4. The widths 4 and 6
  // match the outer extents of W.
  const TensorSpec x{"x", {5, 4}, {{0, 2, 5}}};
  const TensorSpec y{"y", {7, 6}, {{0, 3, 7}}};
  const TensorSpec w{"w", {4, 2, 6}};
  // Out has one row per pair of positions and channel: (2 * 3 + 3 * 4) * 2 = 36. Tmp has rows of x
  // times dim_t times width of x: 5 * 2 * 4 = 40. In the large rows 40000 * 40000 = 1600000000
  // still fits, doubling it to 3200000000 does not, and 50000 * 50000 = 2500000000 already fails
  // as a single product, with a message of its own. Differing sequence counts or a missing LoD
  // leave the outputs unchanged.
  const std::vector<OpCase> cases = {
      {"two sequences", MatchMatrix(2), with({x, y, w}), {{"out", {36, 1}}, {"tmp", {40, 1}}}},
      {"sequence counts differ: outputs kept", MatchMatrix(2),
       with({x, {"y", {7, 6}, {{0, 7}}}, w}), {{"out", {9}}, {"tmp", {9}}}},
      {"X without LoD: outputs kept", MatchMatrix(2), with({{"x", {5, 4}}, y, w}),
       {{"out", {9}}, {"tmp", {9}}}},
      {"weight channels", MatchMatrix(3), with({x, y, w}), {},
       {"x_dims[1] == w_dims[0] && y_dims[1] == w_dims[2] && w_dims[1] == dim_t test error!"}},
      {"rank of W", MatchMatrix(2), with({x, y, {"w", {4, 12}}}), {},
       {"w_dims.size() == 3 test error!"}},
      {"largest total that fits", MatchMatrix(1),
       with({{"x", {40000, 4}, {{0, 40000}}}, {"y", {40000, 6}, {{0, 40000}}}, {"w", {4, 1, 6}}}),
       {{"out", {1600000000, 1}}, {"tmp", {160000, 1}}}},
      {"total times dim_t overflows", MatchMatrix(2),
       with({{"x", {40000, 4}, {{0, 40000}}}, {"y", {40000, 6}, {{0, 40000}}}, w}), {}, {},
       "match_matrix_tensor: the output rows 3200000000 does not fit 32 bits"},
      {"one product overflows", MatchMatrix(2),
       with({{"x", {50000, 4}, {{0, 50000}}}, {"y", {50000, 6}, {{0, 50000}}}, w}), {}, {},
       "match_matrix_tensor: a sequence product 2500000000 does not fit 32 bits"},
      {"Tmp names no variable", MatchMatrix(2), {x, y, w, {"out", {}}}, {}, {},
       "Check failed: var: No var found for tmp"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The tensors have no dims because only pointers and attributes are checked. The first pass leaves
// fuse_relu unset, so it also pins the default of false.
TEST(MatchMatrixTensorOp, BindsTheRecord) {
  for (bool fuse : {false, true}) {
    mw::OpDef op = MatchMatrix(2);
    if (fuse) op.SetBool("fuse_relu", true);
    OpHarness h(op);
    Attach(&h, {{"x", {}}, {"y", {}}, {"w", {}}, {"out", {}}, {"tmp", {}}});
    const auto& p = h.KernelParam<MatchMatrixTensorParam>();
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.y, h.tensor("y"));
    EXPECT_EQ(p.w, h.tensor("w"));
    EXPECT_EQ(p.out, h.tensor("out"));
    EXPECT_EQ(p.tmp, h.tensor("tmp"));
    EXPECT_EQ(p.dim_t, 2);
    EXPECT_EQ(p.fuse_relu, fuse);
  }
}

// Binds the padded input and the source; the cases below require a LoD on Src as well as on Pad.
mw::OpDef Depadding() {
  return MakeOp("search_seq_depadding").Input("Pad", {"pad"}).Input("Src", {"src"}).Output("Out", {"out"});
}

// The widths 8 and 16 tie the cases together: X must be 8 wide, and the weights are laid out as
// {3, 16, 8} and {3, 16, 16}.
mw::OpDef Grnn() {
  return MakeOp("search_grnn")
      .Input("X", {"x"})
      .Input("Wi", {"wi"})
      .Input("Wh", {"wh"})
      .Output("Out", {"out"})
      .Output("tmp_buffer", {"tb"})
      .Output("idx_sorted_by_width", {"idx"})
      .Output("layout_input", {"li"})
      .SetInt("num_input", 8)
      .SetInt("num_hidden", 16);
}

// Puts two operators into one table. In both, a mismatch between extents only logs its condition.
TEST(SearchSeqDepaddingAndGrnnOpsDeathTest, ShapesAndChecks) {
  const TensorSpec src{"src", {5, 16}, {{0, 2, 5}}};
  // Out starts with dims and a LoD of its own, so the rows can tell which of the two an inference
  // replaces.
  const std::vector<TensorSpec> grnn_rest = {{"wi", {3, 16, 8}}, {"wh", {3, 16, 16}},
                                             {"out", {2}, {{0, 1}}}, {"tb", {}}, {"idx", {}},
                                             {"li", {}}};
  // Builds the tensor list of a grnn case from the defaults, with the tensors in replace taking
  // the place of those with the same name.
  auto grnn = [&](TensorSpec x, std::vector<TensorSpec> replace = {}) {
    std::vector<TensorSpec> t = {x};
    for (const TensorSpec& r : grnn_rest) {
      bool replaced = false;
      for (const TensorSpec& n : replace) replaced |= n.name == r.name;
      // A default is skipped when its name is replaced, so that no name is added twice.
      if (!replaced) t.push_back(r);
    }
    t.insert(t.end(), replace.begin(), replace.end());
    return t;
  };
  // Depadding leaves the row count of Out at -1 and sets the width to 16. Grnn gives Out the LoD
  // of X but keeps its dims. Pad must have as many rows as its last offset says, so 8 rows against
  // an offset of 7 is refused. For grnn, an X with no LoD at all leaves the LoD of Out alone,
  // while a LoD whose first level is empty is fatal.
  const std::vector<OpCase> cases = {
      {"depadding", Depadding(), {{"pad", {8, 16}, {{0, 4, 8}}}, src, {"out", {}}},
       {{"out", {-1, 16}}}},
      {"depadding, rows and LoD disagree", Depadding(),
       {{"pad", {8, 16}, {{0, 4, 7}}}, src, {"out", {}}}, {},
       {"pad_dims[0] == pad_lod_0.back() test error!"}},
      {"depadding, Src without LoD", Depadding(),
       {{"pad", {8, 16}, {{0, 4, 8}}}, {"src", {5, 16}}, {"out", {}}}, {},
       {"!src_lod.empty() test error!"}},
      {"grnn", Grnn(), grnn({"x", {6, 8}, {{0, 2, 6}}}), {{"out", {2}, {{0, 2, 6}}}}},
      {"grnn, four gates", Grnn(), grnn({"x", {6, 8}, {{0, 2, 6}}}, {{"wi", {4, 16, 8}}}), {},
       {"wi_dims[0] == 3 test error!"}},
      {"grnn, input width", Grnn(), grnn({"x", {6, 7}, {{0, 2, 6}}}), {},
       {"x_dims[1] == _cap_e test error!"}},
      {"grnn, X without LoD: Out keeps its LoD", Grnn(), grnn({"x", {6, 8}}),
       {{"out", {2}, {{0, 1}}}}},
      {"grnn, empty first level", Grnn(), grnn({"x", {6, 8}, {{}}}), {}, {},
       "search_grnn: the first LoD level of X holds no offset"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// All four outputs are bound, including the three work tensors beside Out, each to a different
// name so that a mix-up between fields would show.
TEST(SearchGrnnOp, BindsTheRecord) {
  OpHarness h(Grnn());
  Attach(&h, {{"x", {}}, {"wi", {}}, {"wh", {}}, {"out", {}}, {"tb", {}}, {"idx", {}}, {"li", {}}});
  const auto& p = h.KernelParam<SearchGrnnParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.wi, h.tensor("wi"));
  EXPECT_EQ(p.wh, h.tensor("wh"));
  EXPECT_EQ(p.num_input, 8);
  EXPECT_EQ(p.num_hidden, 16);
  EXPECT_EQ(p.out, h.tensor("out"));
  EXPECT_EQ(p.tmp_buffer, h.tensor("tb"));
  EXPECT_EQ(p.idx_sorted_by_width, h.tensor("idx"));
  EXPECT_EQ(p.layout_input, h.tensor("li"));
}

// One builder serves both operator names, as they take the same inputs and attribute.
mw::OpDef Arithmetic(const std::string& type) {
  return MakeOp(type).Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"out"}).SetInt("op_type", 3);
}

// Sets pad_id and mask to unusual values, 7 and -1.5, so that the binding test cannot pass on
// defaults.
mw::OpDef PaddingMask(const std::string& type) {
  return MakeOp(type)
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .Output("pad_begin", {"pb"})
      .SetInt("pad_id", 7)
      .SetFloat("mask", -1.5f);
}

// Collects rows for operators with little shape logic of their own. The operators that exist under
// two names get the same rows for each name, so the two cannot drift apart.
TEST(SearchSoftmaxConcatArithmeticMaskOpsDeathTest, ShapesAndChecks) {
  // Six sequences of 4 rows each, 24 rows in total; the mask cases below depend on the count 6 and
  // the length 4.
  const LoD x_lod = {{0, 4, 8, 12, 16, 20, 24}};
  const mw::OpDef softmax =
      MakeOp("search_seq_softmax").Input("X", {"x"}).Output("Out", {"out"}).SetInt("axis", 0);
  const mw::OpDef concat1 = MakeOp("sequence_concat").Input("X", {"a"}).Output("Out", {"out"});
  const mw::OpDef concat2 = MakeOp("sequence_concat").Input("X", {"a", "b"}).Output("Out", {"out"});
  // Out of the concat keeps its {1}, so this operator's shape inference leaves the output dims
  // alone. It does insist on at least two inputs.
  std::vector<OpCase> cases = {
      {"softmax", softmax, {{"x", {6, 3}, {{0, 2, 6}}}, {"out", {}}}, {{"out", {6, 3}, {{0, 2, 6}}}}},
      {"softmax without Out", softmax, {{"x", {6, 3}}}, {}, {}, "Check failed: param_.output: "},
      {"concat of two", concat2, {{"a", {2, 3}}, {"b", {4, 3}}, {"out", {1}}}, {{"out", {1}}}},
      {"concat of one", concat1, {{"a", {2, 3}}, {"out", {}}}, {}, {},
       "Check failed: (param_.X.size() > 1): 1!>1 The number of input sequences is at least two."},
      {"concat without Out", concat2, {{"a", {2, 3}}, {"b", {4, 3}}}, {}, {},
       "Check failed: param_.Out: Output(Out) of Sequence Concat Op should not be null."},
  };
  // Out follows X in dims and LoD; Y may have another number of rows, here 12 against 10. A wrong
  // rank of X is fatal.
  for (const std::string type : {"sequence_arithmetic", "search_seq_arithmetic"}) {
    cases.push_back({type, Arithmetic(type), {{"x", {10, 8}, {{0, 10}}}, {"y", {12, 8}}, {"out", {}}},
                     {{"out", {10, 8}, {{0, 10}}}}});
    cases.push_back({type + " of rank 3", Arithmetic(type),
                     {{"x", {10, 8, 1}}, {"y", {12, 8}}, {"out", {}}}, {}, {},
                     "Check failed: (param_.X->dims().size() == 2): 3!==2 Input X should a 2-D "
                     "Tensor"});
    cases.push_back({type + " without Y", Arithmetic(type), {{"x", {10, 8}}, {"out", {}}}, {}, {},
                     "Check failed: param_.Y: "});
  }
  // X holds 6 sequences and Y holds 3 of length 4, so 6 is a multiple of 3 and the width 4 of X
  // equals the source length. Out takes the dims and LoD of X, and pad_begin gets one entry per
  // sequence of Y, {3}.
  for (const std::string type : {"attention_padding_mask", "search_attention_padding_mask"}) {
    const mw::OpDef op = PaddingMask(type);
    cases.push_back({type, op, {{"x", {24, 4}, x_lod}, {"y", {12, 2}, {{0, 4, 8, 12}}}, {"out", {}},
                                {"pb", {}}},
                     {{"out", {24, 4}, x_lod}, {"pb", {3}}}});
    cases.push_back({type + ", source length", op,
                     {{"x", {24, 5}, x_lod}, {"y", {12, 2}, {{0, 4, 8, 12}}}, {"out", {}}, {"pb", {}}},
                     {}, {},
                     "Check failed: (src_len == param_.X->dims()[1]): 4!==5 Mismatch source length, "
                     "expect: 4, get: 5"});
    // Four sequences of 3 rows break two rules at once: 6 % 4 = 2, and length 3 is not the width
    // 4. The text expected is that of the batch check, so it has to come before the length check.
    cases.push_back({type + ", batch", op,
                     {{"x", {24, 4}, x_lod}, {"y", {12, 2}, {{0, 3, 6, 9, 12}}}, {"out", {}},
                      {"pb", {}}},
                     {}, {},
                     "Check failed: (att_batch % src_batch == 0): 2!==0 Mismatch batch size, "
                     "bottom0: 6, bottom1: 4"});
    // A LoD of {0} is one offset and no sequence. It must be refused before the batch check, which
    // would otherwise take a remainder by zero. The message carries the same operator name for
    // both types.
    cases.push_back({type + ", Y of no sequence", op,
                     {{"x", {24, 4}, x_lod}, {"y", {12, 2}, {{0}}}, {"out", {}}, {"pb", {}}}, {}, {},
                     "attention_padding_mask: Y holds no sequence in its LoD"});
    cases.push_back({type + ", X without LoD", op,
                     {{"x", {24, 4}}, {"y", {12, 2}, {{0, 4}}}, {"out", {}}, {"pb", {}}}, {}, {},
                     "attention_padding_mask: X holds no sequence in its LoD"});
    // Y has no LoD in this row either, yet only the soft line is expected, so pad_begin is checked
    // before any LoD is read.
    cases.push_back({type + ", unbound pad_begin", op,
                     {{"x", {24, 4}, x_lod}, {"y", {12, 2}}, {"out", {}}}, {},
                     {"param_.pad_begin test error!"}});
  }
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Each block has its own harness, since an operator is bound once per harness.
TEST(SearchSoftmaxArithmeticMaskOps, BindTheirRecords) {
  {
    OpHarness h(MakeOp("search_seq_softmax").Input("X", {"x"}).Output("Out", {"out"}).SetInt("axis", 0));
    Attach(&h, {{"x", {}}, {"out", {}}});
    const auto& p = h.KernelParam<SoftmaxParam>();
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.output, h.tensor("out"));
    // The definition sets axis to 0, yet the record holds 1: search_seq_softmax does not pass the
    // attribute on.
    EXPECT_EQ(p.axis, 1);
  }
  for (const std::string type : {"sequence_arithmetic", "search_seq_arithmetic"}) {
    OpHarness h(Arithmetic(type));
    Attach(&h, {{"x", {}}, {"y", {}}, {"out", {}}});
    const auto& p = h.KernelParam<SequenceArithmeticParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Y, h.tensor("y"));
    EXPECT_EQ(p.op_type, 3);
    EXPECT_EQ(p.Out, h.tensor("out"));
  }
  for (const std::string type : {"attention_padding_mask", "search_attention_padding_mask"}) {
    OpHarness h(PaddingMask(type));
    // Leaves out y and pb on purpose. Attaching still succeeds with null pointers, and it is
    // CheckShape that reports a missing pad_begin, as the table above shows.
    Attach(&h, {{"x", {}}, {"out", {}}});
    const auto& p = h.KernelParam<AttentionPaddingMaskParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Y, nullptr) << "a variable no scope holds binds null";
    EXPECT_EQ(p.pad_id, 7);
    EXPECT_EQ(p.mask, -1.5f);
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.pad_begin, nullptr);
  }
}

// The values within each pair differ (channels 4 and 2, kernel 3 and 5, stride 1 and 2), so a swap
// between height and width or input and output would fail the binding test.
mw::OpDef VarConv() {
  return MakeOp("var_conv_2d")
      .Input("X", {"x"})
      .Input("W", {"w"})
      .Output("Out", {"out"})
      .Output("Col", {"col"})
      .SetInt("OutputChannel", 4)
      .SetInt("InputChannel", 2)
      .SetInt("KernelH", 3)
      .SetInt("KernelW", 5)
      .SetInt("StrideH", 1)
      .SetInt("StrideW", 2);
}

// ROW and COLUMN are optional only in the sense that the operator need not name them. Once named,
// their variables must exist.
TEST(VarConv2dOpDeathTest, BindsOptionalPlanesAndRefusesMissingVariables) {
  // Includes r and c even for the pass that does not use them, which shows that the null pointers
  // come from the definition and not from missing tensors.
  const std::vector<TensorSpec> all = {{"x", {}}, {"w", {}}, {"out", {}}, {"col", {}}, {"r", {}}, {"c", {}}};
  for (bool planes : {false, true}) {
    mw::OpDef op = VarConv();
    // The same flag turns on fuse_relu, so each pass covers one value of it, with false as the
    // default.
    if (planes) op.Input("ROW", {"r"}).Input("COLUMN", {"c"}).SetBool("fuse_relu", true);
    OpHarness h(op);
    Attach(&h, all);
    EXPECT_TRUE(h.CheckShape());
    const auto& p = h.KernelParam<VarConv2DParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.ROW, planes ? h.tensor("r") : nullptr);
    EXPECT_EQ(p.COLUMN, planes ? h.tensor("c") : nullptr);
    EXPECT_EQ(p.W, h.tensor("w"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.Col, h.tensor("col"));
    EXPECT_EQ(p.input_channel, 2);
    EXPECT_EQ(p.output_channel, 4);
    EXPECT_EQ(p.stride_h, 1);
    EXPECT_EQ(p.stride_w, 2);
    EXPECT_EQ(p.kernel_h, 3);
    EXPECT_EQ(p.kernel_w, 5);
    EXPECT_EQ(p.fuse_relu, planes);
  }
  // The first row names a ROW variable that is in no scope and dies, where leaving ROW out would
  // be accepted. The other rows each drop a required tensor.
  const std::vector<OpCase> cases = {
      {"ROW names no variable", mw::OpDef(VarConv()).Input("ROW", {"missing"}), all, {}, {},
       "Check failed: param_.ROW: Input(ROW) of VarConv2dOP should not be null."},
      {"no X variable", VarConv(), {{"w", {}}, {"out", {}}, {"col", {}}}, {}, {},
       "Check failed: param_.X: X(Input) of VarConv2dOP should not be null."},
      {"no Col variable", VarConv(), {{"x", {}}, {"w", {}}, {"out", {}}}, {}, {},
       "Check failed: param_.Col: Col(Output) of VarConv2dOP should not be null."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The two flags select which extent of each sequence is matched against the other side; all cases
// share the alpha of 0.5.
mw::OpDef AlignedMatMul(bool tx, bool ty) {
  return MakeOp("search_aligned_mat_mul")
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .SetBool("transpose_X", tx)
      .SetBool("transpose_Y", ty)
      .SetFloat("alpha", 0.5f);
}

// With has_bias true the caller must also add the input b, since the builder never does. One case
// leaves it out to reach that check.
mw::OpDef SeqFc(int out_size, bool has_bias) {
  return MakeOp("search_seq_fc")
      .Input("X", {"x"})
      .Input("W", {"w"})
      .Output("Out", {"out"})
      .SetInt("out_size", out_size)
      .SetBool("has_bias", has_bias);
}

// Shares a table between the aligned product, which works sequence by sequence, and the fully
// connected operator, which works on whole rows. Every refusal here is fatal.
TEST(SearchAlignedMatMulAndSeqFcOpsDeathTest, ShapesAndChecks) {
  // Two sequences of 3 rows and 4 columns, so without a transpose each Y sequence needs 4 rows.
  const TensorSpec x{"x", {6, 4}, {{0, 3, 6}}};
  const TensorSpec out{"out", {}};
  const TensorSpec fc_x{"x", {7, 16}, {{0, 2, 7}}};
  const TensorSpec fc_w{"w", {32, 16}};
  // Without transposes each pair is 3x4 times 4x5, giving 3x5; two of them stack to {6, 5}. With X
  // transposed it is 4x3 times 3x7, so Out has 8 rows and the LoD becomes {0, 4, 8}. With Y
  // transposed the 2 columns match the length of Y's first sequence. An input the operator does
  // not name and a name without a variable fail at different checks. For seq fc, W is {out_size,
  // width of X}, so {7, 16} with {32, 16} gives {7, 32} and keeps the LoD.
  const std::vector<OpCase> cases = {
      {"no transposes", AlignedMatMul(false, false), {x, {"y", {8, 5}, {{0, 4, 8}}}, out},
       {{"out", {6, 5}, {{0, 3, 6}}}}},
      {"transposed X", AlignedMatMul(true, false), {x, {"y", {6, 7}, {{0, 3, 6}}}, out},
       {{"out", {8, 7}, {{0, 4, 8}}}}},
      {"transposed Y", AlignedMatMul(false, true), {x, {"y", {6, 4}, {{0, 2, 6}}}, out},
       {{"out", {6, 2}, {{0, 3, 6}}}}},
      {"Y rows and LoD disagree", AlignedMatMul(false, false), {x, {"y", {6, 5}, {{0, 4, 8}}}, out},
       {}, {},
       "Check failed: (y_dims[0] == static_cast<int64_t>(y_lod_0.back())): 6!==8 The Input(Y)'s lod "
       "info mismatches the actual tensor shape."},
      {"sequence counts differ", AlignedMatMul(false, false),
       {x, {"y", {8, 5}, {{0, 4, 6, 8}}}, out}, {}, {},
       "Check failed: (x_lod_0.size() == y_lod_0.size()): 3!==4 The Length of X and Y must be "
       "equal."},
      {"K differs", AlignedMatMul(false, false), {x, {"y", {6, 5}, {{0, 3, 6}}}, out}, {}, {},
       "Check failed: (X_K == Y_K): 4!==3 K of Input(X) and Input(Y) is not equal"},
      {"X without LoD", AlignedMatMul(false, false), {{"x", {6, 4}}, {"y", {8, 5}, {{0, 4, 8}}}, out},
       {}, {}, "Check failed: !x_lod.empty(): The Input(X) must hold lod info."},
      {"one LoD offset", AlignedMatMul(false, false), {{"x", {0, 4}, {{0}}}, {"y", {8, 5}, {{0, 4, 8}}}, out},
       {}, {}, "Check failed: (x_lod_0.size() >= 2): 1!>=2 The Input(X)'s lod info is corrupted."},
      {"rank of X", AlignedMatMul(false, false), {{"x", {6}}, {"y", {8, 5}}, out}, {}, {},
       "Check failed: (x_dims.size() == 2): 1!==2 X should be 2-D tensor"},
      {"no X name", MakeOp("search_aligned_mat_mul").Input("Y", {"y"}).Output("Out", {"out"}),
       {{"y", {}}, out}, {}, {}, "Check failed: !op_desc.Input(\"X\").empty(): "},
      {"no Y variable", AlignedMatMul(false, false), {x, out}, {}, {},
       "Check failed: var: No var found for y"},
      {"seq fc", SeqFc(32, false), {fc_x, fc_w, out}, {{"out", {7, 32}, {{0, 2, 7}}}}},
      {"seq fc with bias", mw::OpDef(SeqFc(32, true)).Input("b", {"b"}),
       {fc_x, fc_w, {"b", {32}}, out}, {{"out", {7, 32}, {{0, 2, 7}}}}},
      {"seq fc out_size", SeqFc(31, false), {fc_x, fc_w, out}, {}, {},
       "Check failed: (w_dims[0] == out_size): 32!==31 Wrong shape: w_dims[0] != out_size"},
      {"seq fc width", SeqFc(32, false), {fc_x, {"w", {32, 15}}, out}, {}, {},
       "Check failed: (x_dims[1] == w_dims[1]): 16!==15 Wrong shape: x_dims[1] != w_dims[1]"},
      {"seq fc bias of rank 2", mw::OpDef(SeqFc(32, true)).Input("b", {"b"}),
       {fc_x, fc_w, {"b", {1, 32}}, out}, {}, {},
       "Check failed: (b_dims.size() == 1): 2!==1 b should be 1-D tensor."},
      {"seq fc has_bias without b", SeqFc(32, true), {fc_x, fc_w, out}, {}, {},
       "Check failed: !op_desc.Input(\"b\").empty(): "},
      {"seq fc without LoD", SeqFc(32, false), {{"x", {7, 16}}, fc_w, out}, {}, {},
       "Check failed: !x_lod.empty(): The Input(X) must hold lod info."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Checks attributes that were set next to fields that must keep their defaults.
TEST(SearchAlignedMatMulAndSeqFcOps, BindTheirRecords) {
  {
    OpHarness h(AlignedMatMul(true, false));
    Attach(&h, {{"x", {}}, {"y", {}}, {"out", {}}});
    const auto& p = h.KernelParam<MatMulParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Y, h.tensor("y"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_TRUE(p.transpose_X);
    EXPECT_FALSE(p.transpose_Y);
    EXPECT_EQ(p.alpha, 0.5f);
    // From here on the fields belong to no attribute in the definition, so these lines pin the
    // defaults of the record.
    EXPECT_FALSE(p.enable_int8);
    EXPECT_EQ(p.input_scale, 1.f);
    EXPECT_TRUE(p.weight_scale.empty());
    EXPECT_EQ(p.output_scale, 1.f);
    EXPECT_EQ(p.bit_length, 8);
  }
  // The operator names b and the tensor exists, so a null pointer can come only from has_bias
  // being false.
  OpHarness h(SeqFc(32, false).Input("b", {"b"}));
  Attach(&h, {{"x", {}}, {"w", {}}, {"b", {}}, {"out", {}}});
  const auto& p = h.KernelParam<SearchSeqFcParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.w, h.tensor("w"));
  EXPECT_EQ(p.b, nullptr) << "has_bias false leaves b unbound";
  EXPECT_EQ(p.out, h.tensor("out"));
  EXPECT_EQ(p.out_size, 32);
}

// The list of k values is a parameter because the width of Out depends on it, and an empty list is
// one of the cases.
mw::OpDef TopkAvg(std::vector<int32_t> topks) {
  return MakeOp("sequence_topk_avg_pooling")
      .Input("X", {"x"})
      .Input("ROW", {"row"})
      .Input("COLUMN", {"col"})
      .Output("Out", {"out"})
      .Output("pos", {"pos"})
      .SetInt("channel_num", 3)
      .SetInts("topks", topks);
}

// Always names b: this operator has no has_bias switch among its attributes here, unlike
// search_seq_fc.
mw::OpDef SearchFc() {
  return MakeOp("search_fc")
      .Input("X", {"x"})
      .Input("W", {"w"})
      .Input("b", {"b"})
      .Output("Out", {"out"})
      .SetInt("out_size", 8);
}

// Sets top_k and feat_map_num to different values, so that the inferred channel count shows which
// of them is used.
mw::OpDef TopkPooling() {
  return MakeOp("topk_pooling")
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .SetInt("top_k", 5)
      .SetInt("feat_map_num", 2);
}

// Three operators whose output width or channel count comes from attributes. Most refusals are
// fatal; a missing Y of topk_pooling is only logged.
TEST(SearchPoolingAndFcOpsDeathTest, ShapesAndChecks) {
  // Leaves out ROW, which each case supplies through the helper below, because Out takes its row
  // count and LoD from it.
  const std::vector<TensorSpec> topk_rest = {{"x", {}}, {"col", {}}, {"out", {}}, {"pos", {}}};
  auto topk = [&](TensorSpec row) {
    std::vector<TensorSpec> t = topk_rest;
    t.push_back(row);
    return t;
  };
  const TensorSpec fc_x{"x", {5, 6}};
  // For topk avg, x has no dims at all, so the 5 rows of Out can come only from ROW; an empty list
  // of k gives a width of 0 and is not refused. Search fc leaves the rows of Out at -1 although X
  // has 5, and takes the width 8. Topk pooling multiplies the channels by top_k, 3 * 5 = 15, and
  // keeps the other extents and the LoD; feat_map_num does not enter.
  const std::vector<OpCase> cases = {
      {"topk avg", TopkAvg({1, 3, 5}), topk({"row", {5, 1}, {{0, 2, 5}}}),
       {{"out", {5, 9}, {{0, 2, 5}}}, {"pos", {}}}},
      {"topk avg, no k", TopkAvg({}), topk({"row", {5, 1}}), {{"out", {5, 0}}}},
      {"topk avg, ROW of rank 0", TopkAvg({1}), topk({"row", {}}), {}, {},
       "sequence_topk_avg_pooling: ROW has rank 0"},
      {"topk avg, no pos variable", TopkAvg({1}), {{"x", {}}, {"row", {}}, {"col", {}}, {"out", {}}},
       {}, {}, "Check failed: var: No var found for pos"},
      {"search fc", SearchFc(), {fc_x, {"w", {8, 6}}, {"b", {8}}, {"out", {}}}, {{"out", {-1, 8}}}},
      {"search fc, bias of rank 2", SearchFc(), {fc_x, {"w", {8, 6}}, {"b", {1, 8}}, {"out", {}}},
       {}, {}, "Check failed: (b_dims.size() == 1u): 2!==1 b should be 1-D tensor."},
      {"search fc, width", SearchFc(), {fc_x, {"w", {8, 5}}, {"b", {8}}, {"out", {}}}, {}, {},
       "Check failed: (w_dims[1] == x_dims[1]): 5!==6 wrong shape: w_dims[1] != x_dims[1]"},
      {"search fc, rank of X", SearchFc(), {{"x", {5}}, {"w", {8, 6}}, {"b", {8}}, {"out", {}}}, {},
       {}, "Check failed: (x_dims.size() == 2u): 1!==2 The rank of X(Input) should be 2."},
      {"topk pooling", TopkPooling(), {{"x", {2, 3, 4, 4}, {{0, 2}}}, {"y", {}}, {"out", {}}},
       {{"out", {2, 15, 4, 4}, {{0, 2}}}}},
      {"topk pooling, rank 1", TopkPooling(), {{"x", {2}}, {"y", {}}, {"out", {}}}, {}, {},
       "topk_pooling: X needs a channel dimension"},
      {"topk pooling, no Y variable", TopkPooling(), {{"x", {2, 3}}, {"out", {}}}, {},
       {"param_.Y test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// As in the other binding tests, empty tensors are enough, because nothing here infers a shape.
TEST(SearchPoolingAndFcOps, BindTheirRecords) {
  {
    OpHarness h(TopkAvg({1, 3}));
    Attach(&h, {{"x", {}}, {"row", {}}, {"col", {}}, {"out", {}}, {"pos", {}}});
    const auto& p = h.KernelParam<SequenceTopkAvgPoolingParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.ROW, h.tensor("row"));
    EXPECT_EQ(p.COLUMN, h.tensor("col"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.pos, h.tensor("pos"));
    EXPECT_EQ(p.channel_num, 3);
    EXPECT_EQ(p.topks, std::vector<int32_t>({1, 3}));
  }
  for (bool fuse : {false, true}) {
    mw::OpDef op = SearchFc();
    // Set only in the second pass, so the first one checks that fuse_relu is false when the
    // attribute is absent.
    if (fuse) op.SetBool("fuse_relu", true);
    OpHarness h(op);
    Attach(&h, {{"x", {}}, {"w", {}}, {"b", {}}, {"out", {}}});
    const auto& p = h.KernelParam<SearchFcParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.W, h.tensor("w"));
    EXPECT_EQ(p.b, h.tensor("b"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.out_size, 8);
    EXPECT_EQ(p.fuse_relu, fuse);
  }
  OpHarness h(TopkPooling());
  // The variable of Out is missing on purpose: topk_pooling attaches all the same and holds a null
  // pointer, where several operators above would stop with a fatal message.
  Attach(&h, {{"x", {}}, {"y", {}}});
  const auto& p = h.KernelParam<operators::TopkPoolingParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Y, h.tensor("y"));
  EXPECT_EQ(p.Out, nullptr);
  EXPECT_EQ(p.top_k, 5);
  EXPECT_EQ(p.feat_map_num, 2);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

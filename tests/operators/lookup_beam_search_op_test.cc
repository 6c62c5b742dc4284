// lookup_table, lookup_table_v2, lookup_table_dequant, beam_search and
// beam_search_decode: output shapes and LoD, the soft shape checks with
// their two lines, the records with their defaults, beam_search's seven
// binding checks and beam_search_decode binding without its outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/beam_search.h"
#include "operators/params/lookup_table.h"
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

// Sets padding_idx to -1 for all three lookup types. Tests that need another value set it again on
// the result, and the later value replaces this one.
mw::OpDef Lookup(const std::string& type) {
  return MakeOp(type)
      .Input("W", {"w"})
      .Input("Ids", {"ids"})
      .Output("Out", {"out"})
      .SetInt64("padding_idx", -1);
}

// Out starts with rank 0, so the dims expected in the tables have to come from InferShape.
const TensorSpec kOut{"out", {}};
// A table of 1000 rows of width 64. The 64 is what reappears as the last dimension of Out; the row
// count does not show in the output shape.
const TensorSpec kW{"w", {1000, 64}};

// Covers the three lookup types in one table, since they share the check on the table's rank but
// differ in how they treat Ids and the width.
TEST(LookupTableOp, ShapesAndSoftChecks) {
  const TensorSpec ids8{"ids", {8}};
  // The LoD {0, 3, 8} describes two sequences, of three and five ids, and must reach Out
  // unchanged.
  const TensorSpec ids81{"ids", {8, 1}, {{0, 3, 8}}};
  const TensorSpec rank3{"w", {10, 4, 2}};
  // A failed comparison is reported in two lines, the condition and then the two values. A null
  // pointer gives one line that ends in "test error!", as the unbound cases show.
  const std::vector<std::string> rank_lines = {"table_dims.size() == 2 check failed!", "3 != 2"};
  // lookup_table replaces the trailing 1 of Ids by the width, so {8, 1} becomes {8, 64}; v2
  // appends the width, so {8, 1} becomes {8, 1, 64} and rank-1 Ids are allowed. For the dequant
  // type two columns of a row do not count and each of the others yields four values: 18 columns
  // give (18 - 2) * 4 = 64, and 3 give 4. A width of 2 would leave nothing and is refused. The
  // rank of Ids has to be checked before its last dimension, because rank 0 has no last dimension
  // to read.
  const std::vector<OpCase> cases = {
      {"Ids [8, 1], LoD copied", Lookup("lookup_table"), {kW, ids81, kOut},
       {{"out", {8, 64}, {{0, 3, 8}}}}},
      {"rank-1 Ids refused", Lookup("lookup_table"), {kW, ids8, kOut}, {},
       {"ids_dims[ids_rank - 1] == 1 check failed!", "8 != 1"}},
      {"rank-0 Ids refused", Lookup("lookup_table"), {kW, {"ids", {}}, kOut}, {},
       {"ids_rank > 0 check failed!", "0 <= 0"}},
      {"rank-3 table", Lookup("lookup_table"), {rank3, ids81, kOut}, {}, rank_lines},
      {"unbound table", Lookup("lookup_table"), {ids81, kOut}, {}, {"param_.W test error!"}},
      {"v2 appends the width", Lookup("lookup_table_v2"), {kW, ids8, kOut}, {{"out", {8, 64}}}},
      {"v2 over [4, 5]", Lookup("lookup_table_v2"), {kW, {"ids", {4, 5}}, kOut},
       {{"out", {4, 5, 64}}}},
      {"v2 LoD copied", Lookup("lookup_table_v2"), {kW, ids81, kOut},
       {{"out", {8, 1, 64}, {{0, 3, 8}}}}},
      {"v2 rank-3 table", Lookup("lookup_table_v2"), {rank3, ids8, kOut}, {}, rank_lines},
      {"v2 unbound Out", Lookup("lookup_table_v2"), {kW, ids8}, {}, {"param_.Out test error!"}},
      {"dequant [1000, 18]", Lookup("lookup_table_dequant"), {{"w", {1000, 18}}, ids81, kOut},
       {{"out", {8, 64}, {{0, 3, 8}}}}},
      {"dequant width 3", Lookup("lookup_table_dequant"), {{"w", {1000, 3}}, ids81, kOut},
       {{"out", {8, 4}, {{0, 3, 8}}}}},
      {"dequant width 2", Lookup("lookup_table_dequant"), {{"w", {1000, 2}}, ids81, kOut}, {},
       {"table_dims[1] > 2 check failed!", "2 <= 2"}},
      {"dequant rank-3 table", Lookup("lookup_table_dequant"), {rank3, ids81, kOut}, {},
       rank_lines},
      {"dequant rank-1 Ids", Lookup("lookup_table_dequant"), {{"w", {9, 3}}, ids8, kOut}, {},
       {"ids_dims[ids_rank - 1] == 1 check failed!", "8 != 1"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Each block attaches a fresh operator and reads the record without running CheckShape or
// InferShape, so just the binding is under test.
TEST(LookupTableOp, RecordsWithRequiredAndOptionalAttributes) {
  {
    // 3 replaces the helper's -1, which shows that the attribute reaches the record. The optional
    // attributes are left out here, so the expectations on is_test, entry_config and entry state
    // their defaults.
    OpHarness h(Lookup("lookup_table").SetInt64("padding_idx", 3));
    TensorZent* w = h.AddTensor(kW);
    TensorZent* ids = h.AddTensor({"ids", {2, 1}});
    TensorZent* out = h.AddTensor(kOut);
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::LookupTableParam>();
    EXPECT_EQ(p.W, w);
    EXPECT_EQ(p.Ids, ids);
    EXPECT_EQ(p.Out, out);
    EXPECT_EQ(p.padding_idx, 3);
    EXPECT_TRUE(p.is_test);
    EXPECT_EQ(p.entry_config, "");
    EXPECT_EQ(p.entry, "none");
    EXPECT_EQ(h.op()->OpDebugName(), "LookupTable");
  }
  {
    // Each optional attribute is set to something other than its default, so a value that was not
    // read would show.
    OpHarness h(Lookup("lookup_table")
                    .SetBool("is_test", false)
                    .SetString("entry_config", "cfg")
                    .SetString("entry", "probability_entry"));
    h.AddTensor(kW);
    h.AddTensor({"ids", {2, 1}});
    h.AddTensor(kOut);
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::LookupTableParam>();
    EXPECT_FALSE(p.is_test);
    EXPECT_EQ(p.entry_config, "cfg");
    EXPECT_EQ(p.entry, "probability_entry");
  }
  {
    // v2 reads none of the optional attributes.
    OpHarness h(Lookup("lookup_table_v2").SetString("entry", "x"));
    h.AddTensor(kW);
    h.AddTensor({"ids", {2}});
    h.AddTensor(kOut);
    ASSERT_TRUE(h.Attach());
    // The definition sets entry to "x", but the record keeps the default "none". The v2 type
    // shares its record type and its debug name with lookup_table, so the name does not tell the
    // two apart.
    EXPECT_EQ(h.KernelParam<operators::LookupTableParam>().entry, "none");
    EXPECT_EQ(h.op()->OpDebugName(), "LookupTable");
  }
  {
    // The dequant type fills a record type of its own, so KernelParam must be asked for
    // LookupTableDequantParam here. The padding index 0 is kept as an ordinary value.
    OpHarness h(Lookup("lookup_table_dequant").SetInt64("padding_idx", 0));
    TensorZent* w = h.AddTensor({"w", {4, 3}});
    h.AddTensor({"ids", {2, 1}});
    h.AddTensor(kOut);
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::LookupTableDequantParam>();
    EXPECT_EQ(p.W, w);
    EXPECT_EQ(p.padding_idx, 0);
    EXPECT_EQ(h.op()->OpDebugName(), "LookupTableDequant");
  }
}

// Lists the seven variables in the order of kBeamVars; the tests below depend on the two agreeing.
mw::OpDef BeamSearch() {
  return MakeOp("beam_search")
      .Input("pre_ids", {"pi"})
      .Input("pre_scores", {"ps"})
      .Input("ids", {"ids"})
      .Input("scores", {"sc"})
      .Output("selected_ids", {"si"})
      .Output("selected_scores", {"ss"})
      .Output("parent_idx", {"pa"})
      .SetInt("level", 0)
      .SetInt("beam_size", 4)
      .SetInt("end_id", 1)
      .SetBool("is_accumulated", true);
}

// The order is shared by three places: the tensors t[0] to t[6] in the record test, the messages
// in the death test and the arguments above. Moving an entry here means moving it in all of them.
const std::vector<std::string> kBeamVars = {"pi", "ps", "ids", "sc", "si", "ss", "pa"};

TEST(BeamSearchOp, RecordAndUntouchedOutputs) {
  OpHarness h(BeamSearch());
  std::vector<TensorZent*> t;
  // The position in t matches the position in kBeamVars, which is what ties t[0] to pre_ids and
  // t[6] to parent_idx below.
  for (const std::string& v : kBeamVars) t.push_back(h.AddTensor({v, {3, 1}}));
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  // The outputs were given {3, 1} when they were added, and InferShape leaves that in place: the
  // shape step sets no new dims for selected_ids.
  EXPECT_EQ(h.dims("si"), DDim({3, 1}));
  const auto& p = h.KernelParam<operators::BeamSearchParam>();
  EXPECT_EQ(p.pre_ids, t[0]);
  EXPECT_EQ(p.pre_scores, t[1]);
  EXPECT_EQ(p.ids, t[2]);
  EXPECT_EQ(p.scores, t[3]);
  EXPECT_EQ(p.selected_ids, t[4]);
  EXPECT_EQ(p.selected_scores, t[5]);
  EXPECT_EQ(p.parent_idx, t[6]);
  EXPECT_EQ(p.level, 0);
  EXPECT_EQ(p.beam_size, 4);
  EXPECT_EQ(p.end_id, 1);
  EXPECT_TRUE(p.is_accumulated);
  EXPECT_EQ(h.op()->OpDebugName(), "beam_search");
}

// Unlike the lookup types, which report an unbound tensor through a soft check, beam_search makes
// each of its seven variables a fatal check.
TEST(BeamSearchOpDeathTest, EachMissingVariableHasItsMessage) {
  // Entry i belongs to kBeamVars[i]. The message after the colon does not always repeat the
  // member's name, for example "id null" for pre_ids, so the texts are written out in full.
  const std::vector<std::string> texts = {
      "Check failed: param_.pre_ids: id null",
      "Check failed: param_.pre_scores: pre score null",
      "Check failed: param_.ids: ids null",
      "Check failed: param_.scores: scores null",
      "Check failed: param_.selected_ids: select ids null",
      "Check failed: param_.selected_scores: select score null",
      "Check failed: param_.parent_idx: parent idx null",
  };
  // One variable is left out per round while the other six exist, so the expected message does not
  // depend on the order in which the operator checks them.
  for (size_t missing = 0; missing < kBeamVars.size(); ++missing) {
    std::vector<TensorSpec> tensors;
    for (size_t i = 0; i < kBeamVars.size(); ++i) {
      if (i != missing) tensors.push_back({kBeamVars[i], {1, 1}});
    }
    ExpectOpCase({kBeamVars[missing], BeamSearch(), tensors, {}, {}, texts[missing]});
  }
}

// Ids and Scores refer to tensor arrays and the two outputs to plain tensors, so the harness has
// to add them with different calls.
mw::OpDef Decode() {
  return MakeOp("beam_search_decode")
      .Input("Ids", {"ids"})
      .Input("Scores", {"sc"})
      .Output("SentenceIds", {"sid"})
      .Output("SentenceScores", {"ssc"})
      .SetInt("beam_size", 3)
      .SetInt("end_id", 2);
}

// Binding succeeds without the outputs; their absence is reported later, by CheckShape, as a soft
// failure.
TEST(BeamSearchDecodeOp, BindsArraysAndReportsMissingOutputs) {
  {
    OpHarness h(Decode());
    TensorArray* ids = h.AddTensorArray("ids");
    TensorArray* sc = h.AddTensorArray("sc");
    TensorZent* sid = h.AddTensor({"sid", {}});
    TensorZent* ssc = h.AddTensor({"ssc", {}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    const auto& p = h.KernelParam<operators::BeamSearchDecodeParam>();
    EXPECT_EQ(p.ids, ids);
    EXPECT_EQ(p.scores, sc);
    EXPECT_EQ(p.sentence_ids, sid);
    EXPECT_EQ(p.sentence_scores, ssc);
    EXPECT_EQ(p.beam_size, 3);
    EXPECT_EQ(p.end_id, 2);
    EXPECT_EQ(h.op()->OpDebugName(), "BeamSearchDecode");
  }
  // present is the output that does exist, so the expected line names the other one: with ssc in
  // the scope, sentence_ids is reported.
  for (const char* present : {"ssc", "sid"}) {
    OpHarness h(Decode());
    h.AddTensorArray("ids");
    h.AddTensorArray("sc");
    h.AddTensor({present, {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_FALSE(h.CheckShape());
    // An ASSERT, because the next statement reads the first line. Exactly one line also shows that
    // the output that is present is not reported.
    ASSERT_EQ(h.check_lines().size(), 1u);
    EXPECT_EQ(h.check_lines()[0], std::string(present) == std::string("ssc")
                                      ? "param_.sentence_ids test error!"
                                      : "param_.sentence_scores test error!");
  }
  {
    // An array variable that holds nothing yet becomes an empty array.
    OpHarness h(Decode());
    h.AddVar("ids");
    h.AddTensorArray("sc");
    h.AddTensor({"sid", {}});
    h.AddTensor({"ssc", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_TRUE(h.CheckShape());
    // Nothing in the test stores an array in ids, so the binding must have created it. The pointer
    // is therefore not null, which is why CheckShape passes.
    EXPECT_TRUE(h.KernelParam<operators::BeamSearchDecodeParam>().ids->empty());
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

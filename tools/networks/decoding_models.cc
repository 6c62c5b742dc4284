/*
 * Builds three small decoding programs in memory and returns each as serialized bytes. Each
 * builder declares its variables, then adds feeds, operators and fetches in execution order, and
 * hands the program and its weights to a container writer. The weight tables come from separate
 * functions, so a caller can work out expected outputs from the same numbers. The beam model is
 * the one with control flow: a second block forms the body of a while loop and shares tensor
 * arrays with the main block.
 */
#include "tools/networks/decoding_models.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/model_writer/model_writer.h"
#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

// Two unrelated operators share this program, so one run covers both: gather_tree uses feeds 0 and
// 1, one_hot feeds 2 and 3. There are no weights, so the writer gets the program alone.
std::string GatherTreeModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1, -1, -1});
  b.AddTensorVar("parents", mw::var_type::kInt64, {-1, -1, -1});
  b.AddTensorVar("labels", mw::var_type::kInt64, {-1, 1});
  b.AddTensorVar("depth", mw::var_type::kInt32, {1});
  b.AddTensorVar("paths", mw::var_type::kInt64, {-1, -1, -1});
  b.AddTensorVar("encoded", mw::var_type::kFP32, {-1, -1});
  const auto host = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("ids", 0));
  host(b.AddFeed("parents", 1));
  host(b.AddFeed("labels", 2));
  host(b.AddFeed("depth", 3));
  b.AddOp("gather_tree")
      .Input("Ids", {"ids"})
      .Input("Parents", {"parents"})
      .Output("Out", {"paths"})
      .KernelType("int64", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kAny));
  b.AddOp("one_hot")
      .Input("X", {"labels"})
      .Input("depth_tensor", {"depth"})
      .Output("Out", {"encoded"})
      .SetInt("depth", 2)
      .SetInt("dtype", 5)
      .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  host(b.AddFetch("paths", 0));
  host(b.AddFetch("encoded", 1));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

namespace lookup_table_model {

// Each entry is its flat index times 0.5 minus 3, exact in float and different everywhere, so a
// wrong row or column shows up. Row kPadding holds 2 to 4, with no zero in it, which makes a row
// zeroed for padding easy to tell from a plain lookup.
std::vector<float> Table() {
  std::vector<float> w(kRows * kWidth);
  for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<float>(i) * 0.5f - 3.f;
  return w;
}

// Spreads the codes over the byte range and wraps past 255: row 5, code 7 gives 185 + 203 = 388,
// stored as 132.
uint8_t Code(int64_t r, int64_t j) { return static_cast<uint8_t>((r * 37 + j * 29) % 256); }

// Each row is two ordinary floats followed by kCodes = 8 code bytes packed into the space of the
// other two floats. The leading pair widens with the row, from -1 and 1 in row 0 to -6 and 6 in
// row 5, so rows with the wrong pair decode differently.
std::vector<float> QuantisedTable() {
  std::vector<float> w(kRows * kQuantWidth);
  for (int64_t r = 0; r < kRows; ++r) {
    w[r * kQuantWidth] = -1.f - r;
    w[r * kQuantWidth + 1] = 1.f + r;
    uint8_t codes[kCodes];
    for (int64_t j = 0; j < kCodes; ++j) codes[j] = Code(r, j);
    // These floats are only storage for bytes. Their bit patterns may be any value, NaN included,
    // so they must be copied as bytes and not computed with.
    std::memcpy(&w[r * kQuantWidth + 2], codes, kCodes);
  }
  return w;
}

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1, 1});
  b.AddTensorVar("w", mw::var_type::kFP32, {kRows, kWidth}, true);
  b.AddTensorVar("wq", mw::var_type::kFP32, {kRows, kQuantWidth}, true);
  for (const char* out : {"rows", "rows_v2", "rows_dq"}) {
    b.AddTensorVar(out, mw::var_type::kFP32, {-1, -1});
  }
  b.AddFeed("ids", 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  // All three lookups read the same fed ids, so their outputs can be compared row by row.
  const auto lookup = [&b](const std::string& type, const std::string& w, const std::string& out,
                           int64_t padding_idx) {
    b.AddOp(type)
        .Input("W", {w})
        .Input("Ids", {"ids"})
        .Output("Out", {out})
        .SetInt64("padding_idx", padding_idx)
        .KernelType("def", TARGET(kARM), PRECISION(kAny), DATALAYOUT(kNCHW));
  };
  // The first two lookups share table w and differ in padding: the first zeroes the row for id
  // kPadding, while -1 turns padding off in the second.
  lookup("lookup_table", "w", "rows", kPadding);
  lookup("lookup_table_v2", "w", "rows_v2", -1);
  lookup("lookup_table_dequant", "wq", "rows_dq", kPadding);
  // Fetch columns follow the list order: rows 0, rows_v2 1, rows_dq 2.
  int col = 0;
  for (const char* out : {"rows", "rows_v2", "rows_dq"}) {
    b.AddFetch(out, col++).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  }
  mw::ContainerWriter writer(2);
  // The dimensions given here must match those declared for w and wq above.
  writer.set_program(prog)
      .AddParam(mw::MakeParam("w", {kRows, kWidth}, Table()))
      .AddParam(mw::MakeParam("wq", {kRows, kQuantWidth}, QuantisedTable()));
  return writer.ToBytes();
}

}  // namespace lookup_table_model

namespace beam_decoding_model {

// For every word, draws kVocab probabilities and a shuffled list of all ids, so no candidate id
// repeats within a row. The lower bound 0.01 keeps the logarithms finite. Draws and shuffles use
// one generator in turn, so reordering them changes the tables for a given seed; the standard
// library's distribution and shuffle algorithms influence them as well.
Tables RandomTables(uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> p(0.01f, 1.f);
  Tables t;
  for (int64_t u = 0; u < kVocab; ++u) {
    std::vector<float> row(kVocab);
    for (int64_t d = 0; d < kVocab; ++d) {
      t.probs.push_back(p(gen));
      // Ids are kept as floats because they pass through the same float lookup as the
      // probabilities; the loop body casts them back to integers.
      row[d] = static_cast<float>(d);
    }
    std::shuffle(row.begin(), row.end(), gen);
    t.ids.insert(t.ids.end(), row.begin(), row.end());
  }
  return t;
}

// The main block stores the start ids and scores in slot 0 of the arrays, runs the loop, then
// decodes the arrays. With kSteps = 3 they end up with four entries, the start plus one per step.
std::string ModelBytes(const Tables& t) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("start_ids", mw::var_type::kInt64, {-1, 1});
  b.AddTensorVar("start_scores", mw::var_type::kFP32, {-1, 1});
  for (const char* v : {"i", "n"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddTensorVar("probs", mw::var_type::kFP32, {kVocab, kVocab}, true);
  b.AddTensorVar("id_table", mw::var_type::kFP32, {kVocab, kVocab}, true);
  for (const char* v : {"pre_ids", "sel_ids", "cand_ids"}) {
    b.AddTensorVar(v, mw::var_type::kInt64, {-1, -1});
  }
  for (const char* v : {"pre_scores", "sel_scores", "cand_scores", "cand_id_values"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1, -1});
  }
  b.AddTensorVar("parents", mw::var_type::kInt32, {-1});
  b.AddTensorVar("sentence_ids", mw::var_type::kInt64, {-1});
  b.AddTensorVar("sentence_scores", mw::var_type::kFP32, {-1});
  b.AddVar("ids_arr", mw::var_type::kLoDTensorArray);
  b.AddVar("scores_arr", mw::var_type::kLoDTensorArray);
  b.AddFeed("start_ids", 0);
  b.AddFeed("start_scores", 1);
  const auto fill = [&b](const char* out, float value) {
    b.AddOp("fill_constant")
        .Output("Out", {out})
        .SetInt("dtype", 3)
        .SetInts("shape", {1})
        .SetFloat("value", value)
        .SetBool("force_cpu", false);
  };
  fill("i", 0.f);
  fill("n", static_cast<float>(kSteps));
  const auto write = [](mw::BlockDef& blk, const char* x, const char* arr) {
    blk.AddOp("write_to_array").Input("X", {x}).Input("I", {"i"}).Output("Out", {arr});
  };
  write(b, "start_ids", "ids_arr");
  write(b, "start_scores", "scores_arr");
  // The loop tests cond on entry, so it has to be computed once before the while operator.
  networks::AddInt64Compare(b, "less_than", "i", "n", "cond");
  // Sub-block 1 is the body added further down; blocks are numbered in the order they are added,
  // so it must stay the second one.
  b.AddOp("while")
      .Input("Condition", {"cond"})
      .Input("X", {"i", "n", "ids_arr", "scores_arr"})
      .Output("Out", {"i", "ids_arr", "scores_arr"})
      .SetBlock("sub_block", 1);
  b.AddOp("beam_search_decode")
      .Input("Ids", {"ids_arr"})
      .Input("Scores", {"scores_arr"})
      .Output("SentenceIds", {"sentence_ids"})
      .Output("SentenceScores", {"sentence_scores"})
      .SetInt("beam_size", kBeam)
      .SetInt("end_id", kEnd);
  b.AddFetch("sentence_ids", 0);
  b.AddFetch("sentence_scores", 1);

  // Parent 0 lets the body reach the variables declared in the main block, including the arrays,
  // the counter and both tables.
  mw::BlockDef& body = prog.AddBlock(0);
  body.AddOp("read_from_array")
      .Input("X", {"ids_arr"})
      .Input("I", {"i"})
      .Output("Out", {"pre_ids"});
  body.AddOp("read_from_array")
      .Input("X", {"scores_arr"})
      .Input("I", {"i"})
      .Output("Out", {"pre_scores"});
  // Both tables are indexed by the same previous ids, so column d of each result describes the
  // same candidate.
  const auto lookup = [&body](const char* w, const char* out) {
    body.AddOp("lookup_table")
        .Input("W", {w})
        .Input("Ids", {"pre_ids"})
        .Output("Out", {out})
        .SetInt64("padding_idx", -1)
        .KernelType("def", TARGET(kARM), PRECISION(kAny), DATALAYOUT(kNCHW));
  };
  lookup("probs", "cand_scores");
  lookup("id_table", "cand_id_values");
  body.AddOp("cast")
      .Input("X", {"cand_id_values"})
      .Output("Out", {"cand_ids"})
      .SetInt("in_dtype", 5)
      .SetInt("out_dtype", 3);
  // is_accumulated is false because cand_scores holds the probabilities of this step alone; the
  // operator adds their logarithms to pre_scores.
  body.AddOp("beam_search")
      .Input("pre_ids", {"pre_ids"})
      .Input("pre_scores", {"pre_scores"})
      .Input("ids", {"cand_ids"})
      .Input("scores", {"cand_scores"})
      .Output("selected_ids", {"sel_ids"})
      .Output("selected_scores", {"sel_scores"})
      .Output("parent_idx", {"parents"})
      .SetInt("level", 0)
      .SetInt("beam_size", kBeam)
      .SetInt("end_id", kEnd)
      .SetBool("is_accumulated", false);
  // The counter moves between the reads and the writes, so a step reads slot i and fills slot i +
  // 1. The first pass reads slot 0 and writes slot 1; the third writes slot 3 and leaves i at 3.
  networks::AddIncrement(body, "i", "i", 1.f);
  write(body, "sel_ids", "ids_arr");
  write(body, "sel_scores", "scores_arr");
  // Refreshes the condition with the new counter; without it the loop would not end.
  networks::AddInt64Compare(body, "less_than", "i", "n", "cond");

  mw::ContainerWriter writer(2);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("probs", {kVocab, kVocab}, t.probs))
      .AddParam(mw::MakeParam("id_table", {kVocab, kVocab}, t.ids));
  return writer.ToBytes();
}

}  // namespace beam_decoding_model

}  // namespace networks
}  // namespace zent
}  // namespace morvik

// While loops through the light predictor that can never end because their
// passes repeat exactly: each stops with the fatal line. And loops that must
// still run to their end, though little changes from pass to pass: only a
// counter, only a tensor array's content at a fixed length, only a LoD, an
// inner loop that starts over in every outer pass, an outer loop moved on by
// its inner loop alone, and bodies that draw random numbers, which are not
// checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/model_values.h"
#include "tests/support/predictor_io.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using networks::AddIncrement;
using networks::AddInt64Compare;
using networks::AddWhile;
using test::AddFillConstant;

constexpr char kRepeats[] =
    "while: the loop of block 1 cannot end: a pass left all that its condition depends on unchanged";

mw::OpDef& AddScale(mw::BlockDef& b, const std::string& x, const std::string& out, float bias) {
  return b.AddOp("scale")
      .Input("X", {x})
      .Output("Out", {out})
      .SetFloat("scale", 1.f)
      .SetFloat("bias", bias)
      .SetBool("bias_after_scale", true);
}

mw::OpDef& AddLessThan(mw::BlockDef& b, const std::string& x, const std::string& y,
                       const std::string& out) {
  return b.AddOp("less_than")
      .Input("X", {x})
      .Input("Y", {y})
      .Output("Out", {out})
      .SetInt("axis", -1)
      .SetBool("force_cpu", false);
}

// i = 0; z = 0; lim = 6; acc = x; arr[z] = x; cond = i < n;
// while (cond) { body }
// out = arr[z]. Feeds x (float [1]) and n (int64 [1]); fetches acc, i, out.
std::string CounterLoop(const std::function<void(mw::BlockDef&)>& body) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"n", "i", "z"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  for (const char* v : {"x", "acc", "val", "t", "u", "lim", "out"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {1});
  }
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddVar("arr", mw::var_type::kLoDTensorArray);
  b.AddFeed("x", 0);
  b.AddFeed("n", 1);
  AddFillConstant(b, "i", 3, {1}, 0.f);
  AddFillConstant(b, "z", 3, {1}, 0.f);
  AddFillConstant(b, "lim", 5, {1}, 6.f);
  b.AddOp("assign").Input("X", {"x"}).Output("Out", {"acc"});
  b.AddOp("write_to_array").Input("X", {"x"}).Input("I", {"z"}).Output("Out", {"arr"});
  AddInt64Compare(b, "less_than", "i", "n", "cond");
  AddWhile(b, "cond", 1);
  b.AddOp("read_from_array").Input("X", {"arr"}).Input("I", {"z"}).Output("Out", {"out"});
  b.AddFetch("acc", 0);
  b.AddFetch("i", 1);
  b.AddFetch("out", 2);
  body(prog.AddBlock(0));
  return test::ProgramBytes(prog);
}

void CompareCounter(mw::BlockDef& body) { AddInt64Compare(body, "less_than", "i", "n", "cond"); }

struct Outputs {
  float acc;
  int64_t i;
  float out;
};

Outputs RunCounterLoop(const std::string& bytes, float x, int64_t n) {
  DizirPredictor predictor(bytes, true);
  test::FeedInput<float>(predictor, 0, {x}, {1});
  test::FeedInput<int64_t>(predictor, 1, {n}, {1});
  predictor.Run();
  return {predictor.GetOutput(0)->data<float>()[0], predictor.GetOutput(1)->data<int64_t>()[0],
          predictor.GetOutput(2)->data<float>()[0]};
}

struct Body {
  const char* name;
  std::function<void(mw::BlockDef&)> add;
};

TEST(EndlessLoopModel, APassThatChangesNothingIsFatal) {
  const std::vector<Body> endless = {
      {"the counter is never incremented",
       [](mw::BlockDef& body) {
         AddScale(body, "acc", "val", 1.f);
         CompareCounter(body);
       }},
      {"a step of 0",
       [](mw::BlockDef& body) {
         AddIncrement(body, "i", "i", 0.f);
         CompareCounter(body);
       }},
      {"a step that is 0 on int64",
       [](mw::BlockDef& body) {
         AddIncrement(body, "i", "i", 0.5f);
         CompareCounter(body);
       }},
      {"a tiny step",
       [](mw::BlockDef& body) {
         AddIncrement(body, "i", "i", 1e-30f);
         CompareCounter(body);
       }},
      {"the increment writes the bound",
       [](mw::BlockDef& body) {
         AddIncrement(body, "i", "n", 1.f);
         CompareCounter(body);
       }},
      {"the increment writes the condition",
       [](mw::BlockDef& body) {
         AddIncrement(body, "i", "cond", 1.f);
         CompareCounter(body);
       }},
      // acc moves on by 1 a pass (until float rounding stops it, some 2^24
      // passes on): what the condition depends on stands still.
      {"an accumulator moves on, the counter stands still",
       [](mw::BlockDef& body) {
         AddScale(body, "acc", "val", 1.f);
         body.AddOp("assign").Input("X", {"val"}).Output("Out", {"acc"});
         AddIncrement(body, "i", "z", 1.f);
         CompareCounter(body);
       }},
      {"a step of NaN while an accumulator moves on",
       [](mw::BlockDef& body) {
         AddScale(body, "acc", "val", 1.f);
         body.AddOp("assign").Input("X", {"val"}).Output("Out", {"acc"});
         AddIncrement(body, "i", "i", std::numeric_limits<float>::quiet_NaN());
         CompareCounter(body);
       }},
      {"an array rewritten at one index",
       [](mw::BlockDef& body) {
         AddScale(body, "acc", "val", 1.f);
         body.AddOp("write_to_array").Input("X", {"val"}).Input("I", {"z"}).Output("Out", {"arr"});
         CompareCounter(body);
       }},
  };
  for (const Body& row : endless) {
    SCOPED_TRACE(row.name);
    EXPECT_DEATH(RunCounterLoop(CounterLoop(row.add), 0.f, 3), kRepeats);
  }
}

// The body's compare lists the condition as a second name of its one
// output: it would write only `out`, leaving the condition true for ever.
TEST(EndlessLoopModel, AConditionListedAfterTheOutputIsRefused) {
  const std::string bytes = CounterLoop([](mw::BlockDef& body) {
    AddIncrement(body, "i", "i", 1.f);
    AddInt64Compare(body, "less_than", "i", "n", "out").outputs.back().arguments = {"out", "cond"};
  });
  EXPECT_DEATH(RunCounterLoop(bytes, 0.f, 3), "less_than lists 2 variables for its one output Out");
}

TEST(LoopProgressModel, LoopsThatChangeLittleRunToTheirEnd) {
  struct Row {
    Body body;
    Outputs want;
  };
  const std::vector<Row> rows = {
      // Nothing but the counter changes.
      {{"a counter",
        [](mw::BlockDef& body) {
          AddScale(body, "acc", "val", 1.f);
          AddIncrement(body, "i", "i", 1.f);
          CompareCounter(body);
        }},
       {2.f, 5, 2.f}},
      // t = arr[z]; u = t + 1; arr[z] = u; cond = u < lim; t = u = 0: only
      // the content of the array's one entry moves on.
      {{"an array's content",
        [](mw::BlockDef& body) {
          body.AddOp("read_from_array").Input("X", {"arr"}).Input("I", {"z"}).Output("Out", {"t"});
          AddScale(body, "t", "u", 1.f);
          body.AddOp("write_to_array").Input("X", {"u"}).Input("I", {"z"}).Output("Out", {"arr"});
          AddLessThan(body, "u", "lim", "cond");
          AddFillConstant(body, "t", 5, {1}, 0.f);
          AddFillConstant(body, "u", 5, {1}, 0.f);
        }},
       {2.f, 0, 6.f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body.name);
    const Outputs got = RunCounterLoop(CounterLoop(row.body.add), 2.f, 5);
    EXPECT_EQ(got.acc, row.want.acc);
    EXPECT_EQ(got.i, row.want.i);
    EXPECT_EQ(got.out, row.want.out);
  }
}

// s = lod_reset(x, [0, 1]);
// while (cond) { last = sequence_pool(s, LAST); next = last + 2;
//                s = lod_reset(s, int32(concat(0, next))); cond = next < lim;
//                last = next = cat = offsets = 0 }
// Pass p gives s the LoD [0, p + 1] (for x = 0, 1, 2, ...) and nothing
// else. Feeds x (float [6, 1]); fetches s.
std::string LodLoop() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "s", "t"}) b.AddTensorVar(v, mw::var_type::kFP32, {6, 1});
  for (const char* v : {"zero", "last", "next", "lim"})
    b.AddTensorVar(v, mw::var_type::kFP32, {1, 1});
  b.AddTensorVar("cat", mw::var_type::kFP32, {2, 1});
  b.AddTensorVar("offsets", mw::var_type::kInt32, {2, 1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddFeed("x", 0);
  AddFillConstant(b, "zero", 5, {1, 1}, 0.f);
  AddFillConstant(b, "lim", 5, {1, 1}, 5.f);
  AddFillConstant(b, "cond", 0, {1}, 1.f);
  b.AddOp("lod_reset").Input("X", {"x"}).Output("Out", {"s"}).SetInts("target_lod", {0, 1});
  AddWhile(b, "cond", 1);
  b.AddFetch("s", 0);
  mw::BlockDef& body = prog.AddBlock(0);
  body.AddOp("sequence_pool")
      .Input("X", {"s"})
      .Output("Out", {"last"})
      .SetString("pooltype", "LAST");
  AddScale(body, "last", "next", 2.f);
  body.AddOp("concat").Input("X", {"zero", "next"}).Output("Out", {"cat"}).SetInt("axis", 0);
  body.AddOp("cast")
      .Input("X", {"cat"})
      .Output("Out", {"offsets"})
      .SetInt("in_dtype", 5)
      .SetInt("out_dtype", 2);
  body.AddOp("lod_reset")
      .Input("X", {"s"})
      .Input("Y", {"offsets"})
      .Output("Out", {"t"})
      .SetInts("target_lod", {});
  body.AddOp("assign").Input("X", {"t"}).Output("Out", {"s"});
  AddLessThan(body, "next", "lim", "cond");
  for (const char* v : {"last", "next"}) AddFillConstant(body, v, 5, {1, 1}, 0.f);
  AddFillConstant(body, "cat", 5, {2, 1}, 0.f);
  AddFillConstant(body, "offsets", 2, {2, 1}, 0.f);
  return test::ProgramBytes(prog);
}

TEST(LoopProgressModel, ALoopWhoseStateMovesOnlyInItsLodRunsToItsEnd) {
  DizirPredictor predictor(LodLoop(), true);
  test::FeedInput<float>(predictor, 0, {0.f, 1.f, 2.f, 3.f, 4.f, 5.f}, {6, 1});
  predictor.Run();
  const TensorZent* s = predictor.GetOutput(0);
  EXPECT_EQ(s->lod(), LoD({{0, 5}}));
  EXPECT_EQ(test::ElementsOf<float>(s), std::vector<float>({0.f, 1.f, 2.f, 3.f, 4.f, 5.f}));
}

// i = 0; ci = i < N;
// while (ci) { j = 0; cj = j < M; while (cj) { j += 1; cj = j < M };
//              i += 1; ci = i < N }
// Each launch of the inner loop repeats the passes of the one before.
// Feeds N, M; fetches i, j.
std::string RestartingInnerLoop() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"N", "M", "i", "j"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  for (const char* v : {"ci", "cj"}) b.AddTensorVar(v, mw::var_type::kBool, {1});
  b.AddFeed("N", 0);
  b.AddFeed("M", 1);
  AddFillConstant(b, "i", 3, {1}, 0.f);
  AddFillConstant(b, "j", 3, {1}, 0.f);
  AddInt64Compare(b, "less_than", "i", "N", "ci");
  AddWhile(b, "ci", 1);
  b.AddFetch("i", 0);
  b.AddFetch("j", 1);
  mw::BlockDef& outer = prog.AddBlock(0);
  AddFillConstant(outer, "j", 3, {1}, 0.f);
  AddInt64Compare(outer, "less_than", "j", "M", "cj");
  AddWhile(outer, "cj", 2);
  AddIncrement(outer, "i", "i", 1.f);
  AddInt64Compare(outer, "less_than", "i", "N", "ci");
  mw::BlockDef& inner = prog.AddBlock(1);
  AddIncrement(inner, "j", "j", 1.f);
  AddInt64Compare(inner, "less_than", "j", "M", "cj");
  return test::ProgramBytes(prog);
}

TEST(LoopProgressModel, AnInnerLoopStartsItsCountAfreshInEveryOuterPass) {
  DizirPredictor predictor(RestartingInnerLoop(), true);
  for (int64_t m : {1, 2, 3}) {
    SCOPED_TRACE(m);
    test::FeedInput<int64_t>(predictor, 0, {4}, {1});
    test::FeedInput<int64_t>(predictor, 1, {m}, {1});
    predictor.Run();
    EXPECT_EQ(predictor.GetOutput(0)->data<int64_t>()[0], 4);
    EXPECT_EQ(predictor.GetOutput(1)->data<int64_t>()[0], m);
  }
}

// k = 0; z = 0; ci = k < N;
// while (ci) { cj = true; while (cj) { k += 1; cj = k < z }; ci = k < N }
// The outer body itself leaves cj and ci as they were: only its inner loop
// moves k on. Feeds N; fetches k.
std::string InnerCounterLoop() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"N", "k", "z"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  for (const char* v : {"ci", "cj"}) b.AddTensorVar(v, mw::var_type::kBool, {1});
  b.AddFeed("N", 0);
  AddFillConstant(b, "k", 3, {1}, 0.f);
  AddFillConstant(b, "z", 3, {1}, 0.f);
  AddInt64Compare(b, "less_than", "k", "N", "ci");
  AddWhile(b, "ci", 1);
  b.AddFetch("k", 0);
  mw::BlockDef& outer = prog.AddBlock(0);
  AddFillConstant(outer, "cj", 0, {1}, 1.f);
  AddWhile(outer, "cj", 2);
  AddInt64Compare(outer, "less_than", "k", "N", "ci");
  mw::BlockDef& inner = prog.AddBlock(1);
  AddIncrement(inner, "k", "k", 1.f);
  AddInt64Compare(inner, "less_than", "k", "z", "cj");
  return test::ProgramBytes(prog);
}

TEST(LoopProgressModel, AnOuterLoopMovesOnWhatItsInnerLoopWrites) {
  DizirPredictor predictor(InnerCounterLoop(), true);
  test::FeedInput<int64_t>(predictor, 0, {5}, {1});
  predictor.Run();
  EXPECT_EQ(predictor.GetOutput(0)->data<int64_t>()[0], 5);
}

// cond = true; while (cond) { r = uniform_random(0, 1); cond = r < 0.999;
// r = 0 }: the passes repeat exactly but for the draw. With `branch` the
// draw is made in a conditional block of the body. Fetches cond.
std::string RandomLoop(bool branch) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"r", "lim"}) b.AddTensorVar(v, mw::var_type::kFP32, {1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  AddFillConstant(b, "lim", 5, {1}, 0.999f);
  AddFillConstant(b, "cond", 0, {1}, 1.f);
  AddWhile(b, "cond", 1);
  b.AddFetch("cond", 0);
  mw::BlockDef& body = prog.AddBlock(0);
  if (branch) {
    body.AddOp("conditional_block")
        .Input("Cond", {"cond"})
        .Output("Out", {"r"})
        .SetBool("is_scalar_condition", true)
        .SetBlock("sub_block", 2);
  }
  mw::BlockDef& draw = branch ? prog.AddBlock(1) : body;
  draw.AddOp("uniform_random")
      .Output("Out", {"r"})
      .SetInt64s("shape", {1})
      .SetFloat("min", 0.f)
      .SetFloat("max", 1.f)
      .SetInt("seed", 0)
      .SetInt("dtype", 5);
  AddLessThan(body, "r", "lim", "cond");
  AddFillConstant(body, "r", 5, {1}, 0.f);
  return test::ProgramBytes(prog);
}

TEST(LoopProgressModel, ABodyThatDrawsRandomNumbersIsNotChecked) {
  for (bool branch : {false, true}) {
    SCOPED_TRACE(branch);
    DizirPredictor predictor(RandomLoop(branch), true);
    predictor.Run();
    EXPECT_FALSE(predictor.GetOutput(0)->data<bool>()[0]);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// Loops and branches that carry their data in tensor arrays, built with the
// tooling and run through the light predictor:
//   i = 0; acc = x; cond = i < n;
//   while (cond) { val = acc + 1; arr[i] = val; last = arr[i]; acc = val;
//                  i += 1; cond = i < n }
//   len = length(arr); out, index = join(arr); empty = is_empty(out);
//   reset = lod_reset(out, [0, 1, n])
// with the join a stack or a concatenation along axis 0; and two
// conditional blocks on a condition and on its negation merged by
// select_input through a cast of the condition.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/model_values.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using networks::AddIncrement;
using networks::AddInt64Compare;
using test::Elements;

mw::OpDef& AddScale(mw::BlockDef& b, const std::string& x, const std::string& out, float scale,
                    float bias) {
  return b.AddOp("scale")
      .Input("X", {x})
      .Output("Out", {out})
      .SetFloat("scale", scale)
      .SetFloat("bias", bias)
      .SetBool("bias_after_scale", true);
}

std::string ArrayLoop(bool use_stack, int64_t n) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "acc", "val", "last", "out", "reset"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  }
  for (const char* v : {"n", "i", "len"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  b.AddTensorVar("index", mw::var_type::kFP32, {-1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddTensorVar("empty", mw::var_type::kBool, {1});
  b.AddVar("arr", mw::var_type::kLoDTensorArray);
  b.AddFeed("x", 0);
  b.AddFeed("n", 1);
  b.AddOp("fill_constant")
      .Output("Out", {"i"})
      .SetInt("dtype", 3)
      .SetInts("shape", {1})
      .SetFloat("value", 0.f)
      .SetBool("force_cpu", false);
  b.AddOp("assign").Input("X", {"x"}).Output("Out", {"acc"});
  AddInt64Compare(b, "less_than", "i", "n", "cond");
  b.AddOp("while")
      .Input("Condition", {"cond"})
      .Input("X", {"acc", "i"})
      .Output("Out", {"acc", "i", "arr"})
      .SetBlock("sub_block", 1);
  b.AddOp("lod_array_length").Input("X", {"arr"}).Output("Out", {"len"});
  b.AddOp("tensor_array_to_tensor")
      .Input("X", {"arr"})
      .Output("Out", {"out"})
      .Output("OutIndex", {"index"})
      .SetInt("axis", 0)
      .SetBool("use_stack", use_stack);
  b.AddOp("is_empty").Input("X", {"out"}).Output("Out", {"empty"});
  b.AddOp("lod_reset").Input("X", {"out"}).Output("Out", {"reset"}).SetInts(
      "target_lod", {0, 1, static_cast<int32_t>(n)});
  int col = 0;
  for (const char* v : {"out", "index", "len", "empty", "reset", "last"}) b.AddFetch(v, col++);

  mw::BlockDef& body = prog.AddBlock(0);
  AddScale(body, "acc", "val", 1.f, 1.f);
  body.AddOp("write_to_array").Input("X", {"val"}).Input("I", {"i"}).Output("Out", {"arr"});
  body.AddOp("read_from_array").Input("X", {"arr"}).Input("I", {"i"}).Output("Out", {"last"});
  body.AddOp("assign").Input("X", {"val"}).Output("Out", {"acc"});
  AddIncrement(body, "i", "i", 1.f);
  AddInt64Compare(body, "less_than", "i", "n", "cond");
  return test::ProgramBytes(prog);
}

TEST(ArrayLoopModel, EachPassWritesItsEntryAndTheJoinEmptiesTheArray) {
  for (bool use_stack : {true, false}) {
    for (int64_t n : {1, 3}) {
      SCOPED_TRACE(std::string(use_stack ? "stack" : "concat") + " n=" + std::to_string(n));
      test::LogRecorder log;
      DizirPredictor predictor(ArrayLoop(use_stack, n), true);
      EXPECT_FALSE(log.Contains("No kernels found"));
      for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::vector<float> x = {1, 2, 3, 4, 5, 6};
        for (float& v : x) v += 10.f * run;
        TensorZent* in = predictor.GetInput(0);
        in->Resize({2, 3});
        std::copy(x.begin(), x.end(), in->mutable_data<float>());
        TensorZent* count = predictor.GetInput(1);
        count->Resize({1});
        count->mutable_data<int64_t>()[0] = n;
        predictor.Run();

        std::vector<float> want;
        for (int64_t k = 0; k < n; ++k) {
          for (float v : x) want.push_back(v + static_cast<float>(k + 1));
        }
        const TensorZent* out = predictor.GetOutput(0);
        EXPECT_EQ(out->dims(), use_stack ? DDim({n, 2, 3}) : DDim({2 * n, 3}));
        EXPECT_EQ(Elements<float>(out), want);
        EXPECT_EQ(Elements<float>(predictor.GetOutput(1)),
                  std::vector<float>(static_cast<size_t>(n), 2.f));
        EXPECT_EQ(Elements<int64_t>(predictor.GetOutput(2)), std::vector<int64_t>({n}));
        const TensorZent* empty = predictor.GetOutput(3);
        ASSERT_EQ(empty->numel(), 1);
        EXPECT_FALSE(empty->data<bool>()[0]);
        const TensorZent* reset = predictor.GetOutput(4);
        EXPECT_EQ(reset->lod(), LoD({{0, 1, static_cast<uint64_t>(n)}}));
        EXPECT_EQ(Elements<float>(reset), want);
        std::vector<float> last(want.end() - 6, want.end());
        EXPECT_EQ(Elements<float>(predictor.GetOutput(5)), last);
        EXPECT_TRUE(predictor.exec_scope()->FindVar("arr")->Get<TensorArray>().empty());
      }
    }
  }
}

// cond = a < b; not = !cond; mask = int32(cond);
// if (cond) y1 = 2 x; if (not) y0 = -x; y = select({y0, y1}, mask)
std::string Merge() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "a", "b", "y0", "y1", "y"}) b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddTensorVar("not", mw::var_type::kBool, {1});
  b.AddTensorVar("mask", mw::var_type::kInt32, {1});
  b.AddFeed("x", 0);
  b.AddFeed("a", 1);
  b.AddFeed("b", 2);
  b.AddOp("less_than")
      .Input("X", {"a"})
      .Input("Y", {"b"})
      .Output("Out", {"cond"})
      .SetInt("axis", -1)
      .SetBool("force_cpu", false);
  b.AddOp("logical_not").Input("X", {"cond"}).Output("Out", {"not"});
  b.AddOp("cast").Input("X", {"cond"}).Output("Out", {"mask"}).SetInt("in_dtype", 0).SetInt(
      "out_dtype", 2);
  const std::vector<std::pair<std::string, std::string>> branches = {{"cond", "y1"},
                                                                     {"not", "y0"}};
  for (size_t k = 0; k < branches.size(); ++k) {
    b.AddOp("conditional_block")
        .Input("Cond", {branches[k].first})
        .Output("Out", {branches[k].second})
        .SetBool("is_scalar_condition", true)
        .SetBlock("sub_block", static_cast<int32_t>(k + 1));
  }
  b.AddOp("select_input").Input("X", {"y0", "y1"}).Input("Mask", {"mask"}).Output("Out", {"y"});
  b.AddFetch("y", 0);
  AddScale(prog.AddBlock(0), "x", "y1", 2.f, 0.f);
  AddScale(prog.AddBlock(0), "x", "y0", -1.f, 0.f);
  return test::ProgramBytes(prog);
}

TEST(BranchMergeModel, SelectInputTakesTheBranchTheConditionChose) {
  test::LogRecorder log;
  DizirPredictor predictor(Merge(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  struct Case {
    float a, b;
    std::vector<float> want;
  };
  for (const Case& c : {Case{1, 2, {2, -4, 6}}, Case{3, 2, {-1, 2, -3}}, Case{0, 5, {2, -4, 6}}}) {
    SCOPED_TRACE(c.a);
    const std::vector<float> x = {1, -2, 3};
    TensorZent* in = predictor.GetInput(0);
    in->Resize({3});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    for (int k = 1; k <= 2; ++k) {
      TensorZent* t = predictor.GetInput(k);
      t->Resize({1});
      t->mutable_data<float>()[0] = k == 1 ? c.a : c.b;
    }
    predictor.Run();
    EXPECT_EQ(Elements<float>(predictor.GetOutput(0)), c.want);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

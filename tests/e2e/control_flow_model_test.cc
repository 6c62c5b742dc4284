// Loops and branches through the light predictor: counting while loops (one
// and two deep, a test operator in the inner body), conditional blocks in
// both modes on a condition made by comparisons and logical_and, and the
// programs that must stop: a sub-block naming its own or an enclosing
// block, a body that never names its condition, a condition without data
// or other than one bool element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "api/dizir_api.h"
#include "tests/runtime/test_ops.h"
#include "tests/support/log_recorder.h"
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

constexpr PrecisionType kI64 = PrecisionType::kInt64;

void SetI64(DizirPredictor* p, int i, int64_t v) {
  TensorZent* t = p->GetInput(i);
  t->Resize({1});
  *t->mutable_data<int64_t>() = v;
}
void SetF32(DizirPredictor* p, int i, float v) {
  TensorZent* t = p->GetInput(i);
  t->Resize({1});
  *t->mutable_data<float>() = v;
}

TEST(CountingLoopModel, RunsExactlyNPassesRunAfterRun) {
  test::LogRecorder log;
  DizirPredictor predictor(networks::CountingLoopModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // n = 0 leaves acc and i as fed; a second run of the same n is alike.
  for (int64_t n : {0, 1, 3, 3, 0}) {
    SCOPED_TRACE(n);
    SetI64(&predictor, 0, n);
    SetI64(&predictor, 1, 0);
    SetF32(&predictor, 2, 0.5f);
    predictor.Run();
    EXPECT_EQ(predictor.GetOutput(0)->data<float>()[0], 0.5f + static_cast<float>(n));
    EXPECT_EQ(predictor.GetOutput(1)->data<int64_t>()[0], n);
    EXPECT_EQ(predictor.GetOutput(1)->precision(), kI64);
  }
  // A counter fed past the bound: no pass.
  SetI64(&predictor, 0, 2);
  SetI64(&predictor, 1, 5);
  SetF32(&predictor, 2, 1.f);
  predictor.Run();
  EXPECT_EQ(predictor.GetOutput(0)->data<float>()[0], 1.f);
  EXPECT_EQ(predictor.GetOutput(1)->data<int64_t>()[0], 5);
}

// for (i = 0; i < N; ++i) for (j = 0; j < M; ++j) { probe(acc); acc += 1 }
std::string NestedLoop() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"N", "M", "z", "i", "j"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  for (const char* v : {"acc0", "acc", "seen"}) b.AddTensorVar(v, mw::var_type::kFP32, {1});
  for (const char* v : {"ci", "cj"}) b.AddTensorVar(v, mw::var_type::kBool, {1});
  b.AddFeed("N", 0);
  b.AddFeed("M", 1);
  b.AddFeed("z", 2);
  b.AddFeed("acc0", 3);
  AddIncrement(b, "z", "i", 0.f);
  AddIncrement(b, "acc0", "acc", 0.f);
  AddInt64Compare(b, "less_than", "i", "N", "ci");
  AddWhile(b, "ci", 1);
  b.AddFetch("acc", 0);
  b.AddFetch("seen", 1);
  mw::BlockDef& outer = prog.AddBlock(0);
  AddIncrement(outer, "z", "j", 0.f);
  AddInt64Compare(outer, "less_than", "j", "M", "cj");
  AddWhile(outer, "cj", 2);
  AddIncrement(outer, "i", "i", 1.f);
  AddInt64Compare(outer, "less_than", "i", "N", "ci");
  mw::BlockDef& inner = prog.AddBlock(1);
  inner.AddOp("e2e_loop_probe").Input("X", {"acc"}).Output("Out", {"seen"});
  AddIncrement(inner, "acc", "acc", 1.f);
  AddIncrement(inner, "j", "j", 1.f);
  AddInt64Compare(inner, "less_than", "j", "M", "cj");
  return test::ProgramBytes(prog);
}

TEST(NestedLoopModel, RunsNTimesMInnerPassesAndBuildsTheInnerBodyOnce) {
  test::ScopedOpType probe("e2e_loop_probe");
  test::RegisterAffineKernel<TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW>(
      "e2e_loop_probe", "def");
  test::KernelEvents().clear();
  DizirPredictor predictor(NestedLoop(), true);
  int64_t passes = 0;
  for (const auto& nm : std::vector<std::pair<int64_t, int64_t>>{{2, 3}, {3, 1}, {0, 2}}) {
    SCOPED_TRACE(nm.first * 10 + nm.second);
    SetI64(&predictor, 0, nm.first);
    SetI64(&predictor, 1, nm.second);
    SetI64(&predictor, 2, 0);
    SetF32(&predictor, 3, 0.f);
    predictor.Run();
    const float want = static_cast<float>(nm.first * nm.second);
    EXPECT_EQ(predictor.GetOutput(0)->data<float>()[0], want);
    // The probe saw acc before the last pass's increment.
    if (nm.first * nm.second > 0) {
      EXPECT_EQ(predictor.GetOutput(1)->data<float>()[0], want - 1);
    }
    passes += nm.first * nm.second;
  }
  const test::TestOpCounts& counts = test::CountsOf("e2e_loop_probe");
  EXPECT_EQ(counts.attach, 1);
  EXPECT_EQ(counts.check, 1);
  EXPECT_EQ(counts.infer, passes);
  const std::vector<std::string>& events = test::KernelEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "e2e_loop_probe/def:prepare"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "e2e_loop_probe/def:run"), passes);
}

// cond = lo < x && x < hi; y = base;
// if (cond) y += 10;           scalar mode
// if (all of {} hold data) y += 100;
// if (all of {x, never} hold data) y += 1000;   never holds no memory
std::string Branches() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "lo", "hi", "base", "y", "never"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {1});
  }
  for (const char* v : {"c1", "c2", "cond"}) b.AddTensorVar(v, mw::var_type::kBool, {1});
  b.AddFeed("x", 0);
  b.AddFeed("lo", 1);
  b.AddFeed("hi", 2);
  b.AddFeed("base", 3);
  for (const auto& c : std::vector<std::vector<std::string>>{{"less_than", "lo", "x", "c1"},
                                                             {"less_than", "x", "hi", "c2"}}) {
    b.AddOp(c[0])
        .Input("X", {c[1]})
        .Input("Y", {c[2]})
        .Output("Out", {c[3]})
        .SetInt("axis", -1)
        .SetBool("force_cpu", false);
  }
  b.AddOp("logical_and").Input("X", {"c1"}).Input("Y", {"c2"}).Output("Out", {"cond"});
  AddIncrement(b, "base", "y", 0.f);
  const std::vector<std::vector<std::string>> inputs = {{}, {}, {"x", "never"}};
  for (int32_t k = 0; k < 3; ++k) {
    mw::OpDef& op = b.AddOp("conditional_block")
                        .Input("Cond", {"cond"})
                        .Output("Out", {"y"})
                        .SetBool("is_scalar_condition", k == 0)
                        .SetBlock("sub_block", k + 1);
    if (k > 0) op.Input("Input", inputs[static_cast<size_t>(k)]);
  }
  b.AddFetch("y", 0);
  for (float step : {10.f, 100.f, 1000.f}) AddIncrement(prog.AddBlock(0), "y", "y", step);
  return test::ProgramBytes(prog);
}

TEST(ConditionalBlockModel, RunsItsBlockExactlyWhenDue) {
  test::LogRecorder log;
  DizirPredictor predictor(Branches(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // (x, due): inside (1, 3) only; both bounds are excluded.
  for (const auto& c : std::vector<std::pair<float, bool>>{
           {2.f, true}, {1.f, false}, {3.f, false}, {0.f, false}, {2.5f, true}, {7.f, false}}) {
    SCOPED_TRACE(c.first);
    SetF32(&predictor, 0, c.first);
    SetF32(&predictor, 1, 1.f);
    SetF32(&predictor, 2, 3.f);
    SetF32(&predictor, 3, 0.25f);
    predictor.Run();
    EXPECT_EQ(predictor.GetOutput(0)->data<float>()[0], 0.25f + 100.f + (c.second ? 10.f : 0.f));
  }
}

// The fatal programs, each its own model.
std::string SelfNamingLoop(bool enclosing) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("n", mw::var_type::kInt64, {1});
  b.AddTensorVar("i", mw::var_type::kInt64, {1});
  b.AddTensorVar("acc", mw::var_type::kFP32, {1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddFeed("n", 0);
  AddIncrement(b, "n", "i", -1.f);
  AddInt64Compare(b, "less_than", "i", "n", "cond");
  AddWhile(b, "cond", enclosing ? 1 : 0);
  b.AddFetch("i", 0);
  mw::BlockDef& body = prog.AddBlock(0);
  AddIncrement(body, "i", "i", 1.f);
  AddInt64Compare(body, "less_than", "i", "n", "cond");
  if (enclosing) {
    body.AddOp("conditional_block")
        .Input("Cond", {"cond"})
        .SetBool("is_scalar_condition", true)
        .SetBlock("sub_block", 1);
  }
  return test::ProgramBytes(prog);
}

// while (i < n) { acc += 1 }: the body never names cond.
std::string EndlessLoop() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("n", mw::var_type::kInt64, {1});
  b.AddTensorVar("i", mw::var_type::kInt64, {1});
  b.AddTensorVar("acc", mw::var_type::kFP32, {1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddFeed("n", 0);
  b.AddFeed("acc", 1);
  AddIncrement(b, "n", "i", -1.f);
  AddInt64Compare(b, "less_than", "i", "n", "cond");
  AddWhile(b, "cond", 1);
  b.AddFetch("acc", 0);
  AddIncrement(prog.AddBlock(0), "acc", "acc", 1.f);
  return test::ProgramBytes(prog);
}

// The condition compares two empty tensors: it holds no element.
std::string EmptyCondition() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kInt64, {-1});
  b.AddTensorVar("cond", mw::var_type::kBool, {-1});
  b.AddFeed("x", 0);
  AddInt64Compare(b, "less_than", "x", "x", "cond");
  AddWhile(b, "cond", 1);
  b.AddFetch("x", 0);
  AddInt64Compare(prog.AddBlock(0), "less_than", "x", "x", "cond");
  return test::ProgramBytes(prog);
}

void RunOnce(const std::string& bytes, int64_t n, int64_t extent = 1) {
  DizirPredictor predictor(bytes, true);
  TensorZent* t = predictor.GetInput(0);
  t->Resize({extent});
  std::fill_n(t->mutable_data<int64_t>(), extent, n);
  if (bytes == EndlessLoop()) SetF32(&predictor, 1, 0.f);
  predictor.Run();
}

TEST(ControlFlowFaultsModel, ProgramsThatCannotRunStopWithTheirMessage) {
  EXPECT_DEATH(RunOnce(SelfNamingLoop(false), 2), "block 0 is already running");
  EXPECT_DEATH(RunOnce(SelfNamingLoop(true), 2), "block 1 is already running");
  EXPECT_DEATH(RunOnce(EndlessLoop(), 2),
               "the loop of block 1 cannot end: its body never names the condition cond");
  EXPECT_DEATH(RunOnce(EmptyCondition(), 0, 0), "the condition \\{0\\} holds no data");
}

// while (c) { acc += 1; c = acc < 1 }, c fed by the application; with
// `to_float` the body rewrites c as the float 1 instead.
std::string FedConditionLoop(bool to_float) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("c", mw::var_type::kBool, {-1});
  b.AddTensorVar("acc", mw::var_type::kFP32, {1});
  b.AddTensorVar("one", mw::var_type::kFP32, {1});
  b.AddFeed("c", 0);
  b.AddFeed("acc", 1);
  test::AddFillConstant(b, "one", 5, {1}, 1.f);
  AddWhile(b, "c", 1);
  b.AddFetch("acc", 0);
  mw::BlockDef& body = prog.AddBlock(0);
  AddIncrement(body, "acc", "acc", 1.f);
  if (to_float) {
    body.AddOp("assign").Input("X", {"one"}).Output("Out", {"c"});
  } else {
    body.AddOp("less_than")
        .Input("X", {"acc"})
        .Input("Y", {"one"})
        .Output("Out", {"c"})
        .SetInt("axis", -1)
        .SetBool("force_cpu", false);
  }
  return test::ProgramBytes(prog);
}

// Runs the loop on the condition `c` (of T) from acc = 0; returns acc.
template <typename T>
float RunFedCondition(bool to_float, const std::vector<T>& c) {
  DizirPredictor predictor(FedConditionLoop(to_float), true);
  test::FeedInput<T>(predictor, 0, c, {static_cast<int64_t>(c.size())});
  SetF32(&predictor, 1, 0.f);
  predictor.Run();
  return predictor.GetOutput(0)->data<float>()[0];
}

TEST(ControlFlowFaultsModel, TheConditionIsOneBoolElementAtEveryPass) {
  EXPECT_EQ(RunFedCondition<bool>(false, {true}), 1.f);
  EXPECT_EQ(RunFedCondition<bool>(false, {false}), 0.f);
  // A float 1 reads as false by its first byte, 2 as true: neither is a loop
  // condition, nor are two bools; nor a condition the body makes a float.
  EXPECT_DEATH(RunFedCondition<float>(false, {1.f}),
               "while: the condition c \\{1\\} of float is not one bool element");
  EXPECT_DEATH(RunFedCondition<bool>(false, {false, true}),
               "while: the condition c \\{2\\} of bool is not one bool element");
  EXPECT_DEATH(RunFedCondition<bool>(true, {true}),
               "while: the condition c \\{1\\} of float is not one bool element");
}

TEST(ControlFlowFaultsModel, ALoopThatDoesNotRunNeedsNoWayOut) {
  // i = n - 1 wraps to the largest value for the smallest n: i < n is
  // false at entry, the body is never entered and nothing stops.
  DizirPredictor predictor(EndlessLoop(), true);
  SetI64(&predictor, 0, INT64_MIN);
  SetF32(&predictor, 1, 4.f);
  predictor.Run();
  EXPECT_EQ(predictor.GetOutput(0)->data<float>()[0], 4.f);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

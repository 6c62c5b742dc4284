// The order of reads and writes through the light predictor: a variable is
// read only after a feed or an earlier operator writes it, and in a
// sub-block also after what the enclosing blocks wrote before the operator
// that runs it. One model holds every accepted form (a write earlier in
// the block, an in-place operator after a write, a loop-carried variable
// written before the loop and later in the body, a branch reading what the
// enclosing block wrote before it); each fault moves or drops one write.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/model_values.h"
#include "tests/support/op_harness.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using networks::AddIncrement;
using networks::AddInt64Compare;
using networks::AddWhile;

constexpr int kMain = 0;
constexpr int kBody = 1;
constexpr int kBranch = 2;

void Arm(mw::OpDef& op) {
  op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
}

// Block 0:  v = x - 2; v = abs(v) (in place); i = i0; prev = a; cond = i < n;
//           go = i0 < n; while (cond) body; if (go) branch
// Body:     acc = prev + 1; prev = acc; i += 1; cond = i < n
// Branch:   t = prev + 100; late = t
// Fetches v, acc, prev, late: |x - 2|, a + n, a + n, a + n + 100 for n > i0.
mw::ProgramBuilder Base() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"n", "i0", "i"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  b.AddTensorVar("x", mw::var_type::kFP32, {4});
  b.AddTensorVar("v", mw::var_type::kFP32, {4});
  for (const char* v : {"a", "acc", "prev", "t", "late", "tail"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {1});
  }
  for (const char* v : {"cond", "go"}) b.AddTensorVar(v, mw::var_type::kBool, {1});
  b.AddFeed("n", 0);
  b.AddFeed("i0", 1);
  b.AddFeed("x", 2);
  b.AddFeed("a", 3);
  Arm(b.AddOp("scale")
          .Input("X", {"x"})
          .Output("Out", {"v"})
          .SetFloat("scale", 1.f)
          .SetFloat("bias", -2.f)
          .SetBool("bias_after_scale", true));
  Arm(b.AddOp("abs").Input("X", {"v"}).Output("Out", {"v"}));
  AddIncrement(b, "i0", "i", 0.f);
  AddIncrement(b, "a", "prev", 0.f);
  AddInt64Compare(b, "less_than", "i", "n", "cond");
  AddInt64Compare(b, "less_than", "i0", "n", "go");
  AddWhile(b, "cond", kBody);
  b.AddOp("conditional_block")
      .Input("Cond", {"go"})
      .Output("Out", {"late"})
      .SetBool("is_scalar_condition", true)
      .SetBlock("sub_block", kBranch);
  b.AddFetch("v", 0);
  b.AddFetch("acc", 1);
  b.AddFetch("prev", 2);
  b.AddFetch("late", 3);
  mw::BlockDef& body = prog.AddBlock(kMain);
  AddIncrement(body, "prev", "acc", 1.f);
  AddIncrement(body, "acc", "prev", 0.f);
  AddIncrement(body, "i", "i", 1.f);
  AddInt64Compare(body, "less_than", "i", "n", "cond");
  mw::BlockDef& branch = prog.AddBlock(kMain);
  AddIncrement(branch, "prev", "t", 100.f);
  AddIncrement(branch, "t", "late", 0.f);
  return prog;
}

// Feeds n, i0 = 0, x and a.
void Feed(DizirPredictor* p, int64_t n, const std::vector<float>& x, float a) {
  test::FeedInput<int64_t>(*p, 0, {n}, {1});
  test::FeedInput<int64_t>(*p, 1, {0}, {1});
  test::FeedInput<float>(*p, 2, x, {4});
  test::FeedInput<float>(*p, 3, {a}, {1});
}

void RunOnce(const std::string& bytes) {
  DizirPredictor predictor(bytes, true);
  Feed(&predictor, 2, {1.f, 2.f, 3.f, 4.f}, 0.f);
  predictor.Run();
}

TEST(DataFlowModel, AcceptedOrdersRunAndGiveTheirValues) {
  test::ScopedDevice dev;
  dev.Threads(1);
  DizirPredictor predictor(test::ProgramBytes(Base()), true);
  // Run after run: the loop-carried prev restarts from a every run.
  for (const auto& c : std::vector<std::pair<int64_t, float>>{{3, 0.5f}, {1, -2.f}, {4, 7.f}}) {
    SCOPED_TRACE(c.first);
    const std::vector<float> x = {-1.f, 2.f, 5.f, 0.f};
    Feed(&predictor, c.first, x, c.second);
    predictor.Run();
    EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(0)),
              (std::vector<float>{3.f, 0.f, 3.f, 2.f}));
    const float want = c.second + static_cast<float>(c.first);
    EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(1)), std::vector<float>{want});
    EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(2)), std::vector<float>{want});
    EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(3)), std::vector<float>{want + 100.f});
  }
}

// t = 2x + 1; m = merge(mask, InTrue t, InFalse f); write_back m into y.
// Neither f nor y is written before: merge may take one branch without
// data, and write_back writes its destination.
TEST(DataFlowModel, InputsThatMayHoldNoDataNeedNoEarlierWrite) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "t", "f", "m", "y"}) b.AddTensorVar(v, mw::var_type::kFP32, {2, 3});
  b.AddTensorVar("mask", mw::var_type::kBool, {2, 1});
  b.AddFeed("x", 0);
  b.AddFeed("mask", 1);
  Arm(b.AddOp("scale")
          .Input("X", {"x"})
          .Output("Out", {"t"})
          .SetFloat("scale", 2.f)
          .SetFloat("bias", 1.f)
          .SetBool("bias_after_scale", true));
  b.AddOp("merge_lod_tensor")
      .Input("X", {"x"})
      .Input("Mask", {"mask"})
      .Input("InTrue", {"t"})
      .Input("InFalse", {"f"})
      .Output("Out", {"m"})
      .SetInt("level", 0);
  b.AddOp("write_back").Input("Src_LoDTensor", {"m"}).Input("Dst_LoDTensor", {"y"});
  b.AddFetch("y", 0);
  DizirPredictor predictor(test::ProgramBytes(prog), true);
  test::FeedInput<float>(predictor, 0, {0.f, 1.f, -1.f, 2.f, 3.f, -4.f}, {2, 3});
  test::FeedInput<bool>(predictor, 1, {true, true}, {2, 1});
  predictor.Run();
  EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(0)),
            (std::vector<float>{1.f, 3.f, -1.f, 5.f, 7.f, -7.f}));
}

mw::OpDef& OpOf(mw::BlockDef& b, const std::string& type, const std::string& out) {
  for (mw::OpDef& op : b.ops) {
    if (op.type == type && op.outputs.front().arguments->front() == out) return op;
  }
  ADD_FAILURE() << "no " << type << " writing " << out;
  return b.ops.front();
}

// Moves the operator of `b` writing `out` to position `to` (counted after
// its removal).
void Move(mw::BlockDef& b, const std::string& type, const std::string& out, size_t to) {
  mw::OpDef op = OpOf(b, type, out);
  for (auto it = b.ops.begin(); it != b.ops.end(); ++it) {
    if (it->type == type && it->outputs.front().arguments->front() == out) {
      b.ops.erase(it);
      break;
    }
  }
  b.ops.insert(b.ops.begin() + static_cast<std::ptrdiff_t>(to), op);
}

void Drop(mw::BlockDef& b, const std::string& type, const std::string& out) {
  Move(b, type, out, 0);
  b.ops.pop_front();
}

size_t IndexOf(const mw::BlockDef& b, const std::string& type) {
  for (size_t i = 0; i < b.ops.size(); ++i) {
    if (b.ops[i].type == type) return i;
  }
  ADD_FAILURE() << "no " << type;
  return 0;
}

std::string Refusal(const std::string& reader, const std::string& var) {
  return "operator " + reader + " reads X = " + var +
         ", a variable that no feed and no earlier operator writes";
}

struct FaultCase {
  const char* label;
  std::function<void(mw::ProgramBuilder*)> fault;
  std::string fatal;
};

TEST(DataFlowFaultsModel, ReadsBeforeAWriteAreRefused) {
  test::ScopedDevice dev;
  dev.Threads(1);
  const std::vector<FaultCase> cases = {
      {"abs in place on a variable nothing wrote",
       [](mw::ProgramBuilder* p) { Drop(p->block(kMain), "scale", "v"); }, Refusal("abs", "v")},
      {"abs in place before the scale that writes v",
       [](mw::ProgramBuilder* p) {
         mw::BlockDef& b = p->block(kMain);
         Move(b, "scale", "v", IndexOf(b, "abs") + 1);
       },
       Refusal("abs", "v")},
      {"a comparison before the operator writing its operand",
       [](mw::ProgramBuilder* p) {
         mw::BlockDef& b = p->block(kMain);
         Move(b, "less_than", "cond", IndexOf(b, "increment"));
       },
       Refusal("less_than", "i")},
      {"a body reading what only a later body operator writes",
       [](mw::ProgramBuilder* p) { Drop(p->block(kMain), "increment", "prev"); },
       Refusal("increment", "prev")},
      {"a body reading what the enclosing block writes after the loop",
       [](mw::ProgramBuilder* p) {
         mw::BlockDef& b = p->block(kMain);
         Move(b, "increment", "prev", IndexOf(b, "while"));
       },
       Refusal("increment", "prev")},
      {"a loop condition written after the loop",
       [](mw::ProgramBuilder* p) {
         mw::BlockDef& b = p->block(kMain);
         Move(b, "less_than", "cond", IndexOf(b, "while"));
       },
       "operator while reads Condition = cond, a variable that no feed and no earlier operator "
       "writes"},
      {"a branch reading what it writes later",
       [](mw::ProgramBuilder* p) { Move(p->block(kBranch), "increment", "late", 0); },
       Refusal("increment", "t")},
      {"a branch reading what the enclosing block writes after it",
       [](mw::ProgramBuilder* p) {
         mw::BlockDef& b = p->block(kMain);
         AddIncrement(b, "acc", "tail", 0.f);
         Move(b, "increment", "tail", IndexOf(b, "conditional_block") + 1);
         OpOf(p->block(kBranch), "increment", "t").inputs.front().arguments = {"tail"};
       },
       Refusal("increment", "tail")},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.label);
    mw::ProgramBuilder prog = Base();
    c.fault(&prog);
    const std::string bytes = test::ProgramBytes(prog);
    EXPECT_DEATH(RunOnce(bytes), test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

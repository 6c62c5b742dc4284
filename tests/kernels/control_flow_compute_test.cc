// The host kernels of while and conditional_block on a block that counts
// its own runs: when each runs its block, how often, and what the
// condition's truth value is (GetCondData).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel_registry.h"
#include "core/memory.h"
#include "kernels/host/while_compute.h"
#include "tests/support/log_recorder.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::MakeOp;
using test::OpHarness;

TensorZent Bytes(const std::vector<uint8_t>& bytes) {
  TensorZent t;
  t.Resize({static_cast<int64_t>(bytes.size())});
  uint8_t* data = reinterpret_cast<uint8_t*>(t.mutable_data<bool>());
  std::copy(bytes.begin(), bytes.end(), data);
  return t;
}

TEST(ControlFlowCompute, GetCondDataReadsTheFirstByte) {
  // Any non-zero first byte is true; the later elements do not count.
  const std::vector<std::pair<std::vector<uint8_t>, bool>> cases = {
      {{1}, true}, {{2}, true}, {{1, 0}, true}, {{0, 1}, false}, {{0}, false}};
  for (const auto& c : cases) {
    const TensorZent t = Bytes(c.first);
    EXPECT_EQ(kernels::host::GetCondData(&t), c.second) << ::testing::PrintToString(c.first);
  }
  // Application memory said to be an OpenCL device's: not read.
  uint8_t byte = 1;
  TensorZent elsewhere;
  elsewhere.Resize({1});
  elsewhere.ResetBuffer(std::make_shared<Buffer>(&byte, 1, TargetType::kOpenCL), 1);
  test::LogRecorder log;
  EXPECT_FALSE(kernels::host::GetCondData(&elsewhere));
  EXPECT_TRUE(log.Contains("Unsupported target: "));
}

TEST(ControlFlowComputeDeathTest, AConditionWithoutDataIsFatal) {
  TensorZent no_memory;
  no_memory.Resize({1});
  EXPECT_DEATH(kernels::host::GetCondData(&no_memory), "the condition \\{1\\} holds no data");
  TensorZent no_element = Bytes({});
  EXPECT_DEATH(kernels::host::GetCondData(&no_element), "the condition \\{0\\} holds no data");
}

// The operator in block 0 of a harness, block 1 adding 1 to "runs"; the
// registered kernel launched `launches` times.
struct Counting {
  explicit Counting(const mw::OpDef& op) : h(op), body(h.AddSubBlock()) {
    body.AddOp("increment").Input("X", {"runs"}).Output("Out", {"runs"}).SetFloat("step", 1.f);
    h.AddTensor({"runs", {1}, {}, {0}});
  }
  void Launch(int launches = 1) {
    if (kernel == nullptr) {
      EXPECT_TRUE(h.Attach());
      kernel = test::CreateRegisteredKernel(
          h.op()->op_type(), Place(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny));
      h.op()->BindParamToKernel(kernel.get());
    }
    for (int i = 0; i < launches; ++i) kernel->Launch();
  }
  float runs() { return h.tensor("runs")->data<float>()[0]; }

  OpHarness h;
  mw::BlockDef& body;
  std::unique_ptr<KernelBase> kernel;
};

mw::OpDef Branch(bool scalar, const std::vector<std::string>& inputs) {
  mw::OpDef op = MakeOp("conditional_block")
                     .Input("Cond", {"c"})
                     .SetBool("is_scalar_condition", scalar)
                     .SetBlock("sub_block", 1);
  if (!inputs.empty()) op.Input("Input", inputs);
  return op;
}

TEST(ControlFlowCompute, ConditionalBlockRunsWhenDue) {
  struct Case {
    const char* what;
    bool scalar;
    uint8_t cond;
    std::vector<std::string> inputs;
    bool due;
  };
  const std::vector<Case> cases = {
      {"scalar, true", true, 1, {"unset"}, true},
      {"scalar, byte 2", true, 2, {}, true},
      {"scalar, false", true, 0, {"a"}, false},
      {"no inputs", false, 0, {}, true},
      {"inputs with data", false, 0, {"a", "zero"}, true},
      {"an input without memory", false, 1, {"a", "unset"}, false},
      {"an input of rank 0", false, 1, {"scalar", "a"}, false},
      {"an array's elements", false, 0, {"arr"}, true},
      {"an empty array", false, 0, {"empty_arr"}, true},
      {"an array element without memory", false, 0, {"a", "bad_arr"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Counting k(Branch(c.scalar, c.inputs));
    k.h.AddTensor({"c", {1}, {}, {static_cast<double>(c.cond)}, PrecisionType::kBool});
    k.h.AddTensor({"a", {2}, {}, {1, 2}});
    // Shape [0] over memory it held before.
    k.h.AddTensor({"zero", {2}, {}, {1, 2}})->Resize({0});
    k.h.AddTensor({"unset", {2}});
    k.h.AddTensor({"scalar", {}, {}, {3}});
    k.h.AddTensorArray("arr", {{"", {1}, {}, {1}}, {"", {2}, {}, {1, 2}}});
    k.h.AddTensorArray("empty_arr");
    k.h.AddTensorArray("bad_arr", {{"", {1}, {}, {1}}, {"", {2}}});
    k.Launch(2);
    EXPECT_EQ(k.runs(), c.due ? 2.f : 0.f);
  }
}

TEST(ControlFlowCompute, WhileTestsItsConditionBeforeEveryPass) {
  // The body counts; the condition is "runs < limit", so the loop runs
  // limit passes, and none when it starts false.
  for (float limit : {0.f, 1.f, 3.f}) {
    SCOPED_TRACE(limit);
    Counting k(MakeOp("while").Input("Condition", {"c"}).SetBlock("sub_block", 1));
    k.h.AddTensor({"c", {1}, {}, {limit > 0 ? 1.0 : 0.0}, PrecisionType::kBool});
    k.h.AddTensor({"limit", {1}, {}, {limit}});
    k.body.AddOp("less_than")
        .Input("X", {"runs"})
        .Input("Y", {"limit"})
        .Output("Out", {"c"})
        .SetInt("axis", -1)
        .SetBool("force_cpu", false);
    k.Launch();
    EXPECT_EQ(k.runs(), limit);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

/*
 * Builds a model whose print operator precedes the operator under test, then checks how it fails.
 * Without a named kernel, the predictor is first built in this process to see the warning, then
 * built and run in a death test. With a named kernel, each target gets its own model and death
 * test.
 */
#include "tests/support/no_kernel_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace test {

namespace mw = model_writer;

std::string NoKernelModelBytes(const mw::OpDef& op, const TargetType* kernel_target) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // Seeded with the two variables given fixed dims below. insert reports true only for a new name,
  // so a variable that is both input and output, or listed twice, is declared once.
  std::set<std::string> declared = {"x", "p"};
  b.AddTensorVar("x", mw::var_type::kFP32, {1, 4});
  b.AddTensorVar("p", mw::var_type::kFP32, {1, 4});
  for (const std::vector<mw::OpVarDef>* side : {&op.inputs, &op.outputs}) {
    for (const mw::OpVarDef& arg : *side) {
      if (!arg.arguments) continue;
      for (const std::string& name : *arg.arguments) {
        if (declared.insert(name).second) b.AddTensorVar(name, mw::var_type::kFP32, {-1});
      }
    }
  }
  b.AddFeed("x", 0);
  b.AddOp("print")
      .Input("In", {"x"})
      .Output("Out", {"p"})
      .SetInt("first_n", -1)
      .SetString("message", "before the operator without a kernel")
      .SetInt("summarize", -1)
      .SetBool("print_tensor_name", true)
      .SetBool("print_tensor_type", false)
      .SetBool("print_tensor_shape", false)
      .SetBool("print_tensor_lod", false)
      .SetBool("print_tensor_layout", false)
      .SetString("print_phase", "FORWARD")
      .SetBool("is_forward", true);
  mw::OpDef& added = b.AddOp(op.type);
  // The assignment replaces the whole operator, with its arguments and attributes, so the kernel
  // type has to be set after it or would be overwritten.
  added = op;
  if (kernel_target != nullptr) {
    added.KernelType("def", *kernel_target, PrecisionType::kFloat, DataLayoutType::kNCHW);
  }
  b.AddFetch("p", 0);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

void CreateAndRun(const std::string& bytes) {
  // Death tests match their pattern against standard error only, so the print's text has to be
  // sent there. Flushing first lets text already buffered go to the old standard output. The
  // redirection is not undone; inside a death test it ends with the child process.
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  DizirPredictor predictor(bytes, true);
  TensorZent* in = predictor.GetInput(0);
  in->Resize({1, 4});
  float* x = in->mutable_data<float>();
  for (int i = 0; i < 4; ++i) x[i] = static_cast<float>(i);
  predictor.Run();
}

void ExpectNoKernelOutcomes(const mw::OpDef& op, const std::vector<TargetType>& targets) {
  SCOPED_TRACE(op.type);
  const std::string bytes = NoKernelModelBytes(op);
  {
    LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_TRUE(log.Contains("No kernels found for " + op.type));
  }
  // The print's text comes first: the run stops at the operator's turn.
  EXPECT_DEATH(CreateAndRun(bytes),
               "Variable: x.*message: before the operator without a kernel.*" +
                   LiteralPattern("Check failed: kernel_: kernel null"));
  for (TargetType target : targets) {
    SCOPED_TRACE(static_cast<int>(target));
    EXPECT_DEATH(CreateAndRun(NoKernelModelBytes(op, &target)),
                 LiteralPattern("Check failed: (kernels.size() > 0)") + ".*" +
                     LiteralPattern("kernel for '" + op.type +
                                    "' is not supported by Morvik-Zent."));
  }
}

}  // namespace test
}  // namespace zent
}  // namespace morvik

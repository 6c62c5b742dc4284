// The runtime program: one block of a program description as instructions,
// each an attached operator with the one kernel chosen for it, run in block
// order on the calling thread.
//
// Control-flow kernels build a nested program for their sub-block from the
// description, scope and block index in their parameter record:
//
//   program_.reset(new RuntimeProgram(param.program_desc, param.scope,
//                                     param.block_idx, false));
//   program_->Run();
//
// Building a program for a block that is running on this thread (the block
// of the building kernel itself or one enclosing it) is fatal: it would
// nest without end. The programs running on this thread also tell a nested
// program what its enclosing blocks wrote before the operators that run it
// (CheckBlockDataFlow).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/input_shapes.h"
#include "core/kernel.h"
#include "core/op_zent.h"
#include "core/scope.h"
#include "core/types.h"
#include "model_parser/flatbuffers/program_desc.h"

namespace morvik {
namespace zent {

// The kernel a program gives an operator whose description has no
// kernel-type attribute: among the candidates of the first place that has
// any (host before ARM), the "def" kernel, else the first in the stated
// order. Null, with a warning, when there is none.
std::unique_ptr<KernelBase> ChooseDefaultKernel(OpZent* op, const std::string& type);

class Instruction {
 public:
  Instruction(std::shared_ptr<OpZent> op, std::unique_ptr<KernelBase> kernel);

  // Checks shapes on the first run and again whenever the dims or LoD of
  // an input variable differ from those of the last check (a failed check
  // is fatal); infers shapes (through the cache) and launches the kernel.
  // A run-once operator does nothing after its first launch.
  void Run();

  const OpZent* op() const { return op_.get(); }
  const KernelBase* kernel() const { return kernel_.get(); }
  KernelBase* mutable_kernel() { return kernel_.get(); }
  bool is_feed_fetch() const { return is_feed_fetch_; }

 private:
  std::shared_ptr<OpZent> op_;
  std::unique_ptr<KernelBase> kernel_;
  bool is_feed_fetch_{false};
  // The operator's input variables as its last shape check saw them.
  InputShapes checked_inputs_;
  bool first_run_{true};
  bool has_run_{false};
};

class RuntimeProgram {
 public:
  // Builds the instructions of block `block_idx` over `exec_scope` and
  // initialises them. `flag` is kept and not consulted.
  MORVIK_API RuntimeProgram(const std::shared_ptr<const fbs::ProgramDescView>& program_desc,
                            Scope* exec_scope, int block_idx, bool flag);
  RuntimeProgram(const RuntimeProgram&) = delete;
  RuntimeProgram& operator=(const RuntimeProgram&) = delete;
  ~RuntimeProgram();

  // Gives every kernel (but OpenCL and Metal ones) its execution context.
  void Init();
  // Runs the instructions in order, skipping "feed" and "fetch".
  MORVIK_API void Run();

  const std::vector<Instruction>& instructions() const { return instructions_.front(); }
  std::vector<Instruction>* mutable_instructions() { return &instructions_.front(); }
  Scope* exec_scope() const { return exec_scope_; }

 private:
  bool flag_;
  std::vector<std::vector<Instruction>> instructions_;
  Scope* exec_scope_;
  // Identify the block while it runs, for the nesting check.
  const fbs::ProgramDescView* program_desc_;
  int block_idx_;
};

}  // namespace zent
}  // namespace morvik

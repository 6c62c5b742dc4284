// Parameter records of the operators that run sub-blocks of the program:
// while and conditional_block. Both share the program description with the
// runtime program that created them; every copy of a record holds a share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/scope.h"
#include "core/tensor.h"
#include "core/variable.h"
#include "model_parser/flatbuffers/program_desc.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// while: runs block block_idx over exec_scope as long as cond's first byte
// is non-zero. cond_name names the condition variable, for the check that
// the body can end the loop.
struct WhileParam : ParamBase {
  TensorZent* cond{nullptr};
  int32_t block_idx{-1};
  std::shared_ptr<const fbs::ProgramDescView> program_desc;
  Scope* exec_scope{nullptr};
  std::string cond_name{};
};

// conditional_block: runs block block_idx once when due; by cond's first
// byte with is_scalar_condition, else when every input tensor holds data.
// inputs keeps the "Input" variables, not their tensors: a tensor array
// grows or is emptied between runs, so InputTensors expands them at every
// run.
struct ConditionalBlockParam : ParamBase {
  const TensorZent* cond{nullptr};
  std::vector<const Variable*> inputs;
  std::vector<TensorZent*> outs;  // not bound
  int32_t block_idx{-1};
  std::shared_ptr<const fbs::ProgramDescView> program_desc;
  Scope* exec_scope{nullptr};
  bool is_scalar_condition{false};
};

// The tensors of the "Input" variables now, in list order: a tensor gives
// itself, a tensor array its current elements, a variable holding nothing
// (or anything else) nothing.
inline std::vector<const TensorZent*> InputTensors(const ConditionalBlockParam& param) {
  std::vector<const TensorZent*> tensors;
  for (const Variable* var : param.inputs) {
    if (var->IsType<TensorZent>()) {
      tensors.push_back(&var->Get<TensorZent>());
    } else if (var->IsType<TensorArray>()) {
      for (const TensorZent& t : var->Get<TensorArray>()) tensors.push_back(&t);
    }
  }
  return tensors;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

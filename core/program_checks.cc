#include "core/program_checks.h"

#include <set>
#include <string>
#include <vector>

#include "utils/logging.h"

namespace morvik {
namespace zent {

namespace {

bool RunsSubBlocks(const std::string& type) {
  return type == "while" || type == "conditional_block" || type == "subgraph";
}

// Whether the name is declared, and persistable: the declaration of the
// block, else of any block (a sub-block reads its ancestors' variables).
bool FindVar(const fbs::ProgramDescView& program, int block_idx, const std::string& name,
             bool* persistable) {
  const int n = static_cast<int>(program.BlocksSize());
  for (int pass = 0; pass < 2; ++pass) {
    for (int b = 0; b < n; ++b) {
      if ((pass == 0) != (b == block_idx)) continue;
      const fbs::BlockDescView* block = program.GetBlock(b);
      for (size_t v = 0; v < block->VarsSize(); ++v) {
        const fbs::VarDescView* var = block->GetVar(static_cast<int32_t>(v));
        if (var->Name() != name) continue;
        *persistable = var->Persistable();
        return true;
      }
    }
  }
  return false;
}

// The tensor of a declared variable (null for an undeclared name and for a
// variable holding no tensor: the operators have bound their variables by
// now, and a tensor array is empty until written).
const TensorZent* DeclaredTensor(const fbs::ProgramDescView& program, int block_idx,
                                 const Scope& scope, const std::string& name, bool* persistable) {
  const Variable* var = scope.FindVar(name);
  if (!FindVar(program, block_idx, name, persistable) || var == nullptr ||
      !var->IsType<TensorZent>()) {
    return nullptr;
  }
  return &var->Get<TensorZent>();
}

std::set<std::string> WrittenNames(const fbs::ProgramDescView& program) {
  std::set<std::string> written;
  for (size_t b = 0; b < program.BlocksSize(); ++b) {
    const fbs::BlockDescView* block = program.GetBlock(static_cast<int32_t>(b));
    for (size_t i = 0; i < block->OpsSize(); ++i) {
      const fbs::OpDescView* op = block->GetOp(static_cast<int32_t>(i));
      for (const std::string& param : op->OutputArgumentNames()) {
        for (const std::string& name : op->Output(param)) written.insert(name);
      }
    }
  }
  return written;
}

}  // namespace

void CheckBlockDataFlow(const fbs::ProgramDescView& program, int block_idx, const Scope& scope) {
  const std::set<std::string> written = WrittenNames(program);
  const fbs::BlockDescView* block = program.GetBlock(block_idx);
  for (size_t i = 0; i < block->OpsSize(); ++i) {
    const fbs::OpDescView* op = block->GetOp(static_cast<int32_t>(i));
    const std::string type = op->Type();
    for (const std::string& param : op->InputArgumentNames()) {
      if (type == "conditional_block" && param == "Input") continue;
      for (const std::string& name : op->Input(param)) {
        bool persistable = false;
        const TensorZent* t = DeclaredTensor(program, block_idx, scope, name, &persistable);
        if (t == nullptr) continue;
        if (persistable) {
          CHECK(t->numel() == 0 || t->IsInitialized())
              << "operator " << type << " reads " << param << " = " << name
              << ", a persistable variable that holds no data";
          continue;
        }
        CHECK(written.count(name) != 0)
            << "operator " << type << " reads " << param << " = " << name
            << ", a variable that no feed and no operator writes";
      }
    }
    for (const std::string& param : op->OutputArgumentNames()) {
      for (const std::string& name : op->Output(param)) {
        bool persistable = false;
        if (DeclaredTensor(program, block_idx, scope, name, &persistable) == nullptr) continue;
        CHECK(!persistable) << "operator " << type << " writes " << param << " = " << name
                            << ", a persistable variable";
      }
    }
  }
}

void CheckInPlace(const fbs::OpDescView& op_desc, const KernelBase& kernel) {
  const std::string type = op_desc.Type();
  if (RunsSubBlocks(type)) return;
  std::set<std::string> outputs;
  for (const std::string& param : op_desc.OutputArgumentNames()) {
    for (const std::string& name : op_desc.Output(param)) outputs.insert(name);
  }
  for (const std::string& param : op_desc.InputArgumentNames()) {
    for (const std::string& name : op_desc.Input(param)) {
      if (outputs.count(name) == 0) continue;
      CHECK(param == "X" && kernel.ComputesInPlace())
          << "operator " << type << " writes its input " << param << " = " << name
          << " in place, which its kernel " << kernel.name() << " does not support";
    }
  }
}

}  // namespace zent
}  // namespace morvik

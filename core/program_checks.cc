#include "core/program_checks.h"

#include <algorithm>
#include <map>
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

// Inputs the operator may find holding no data, or does not read itself.
bool MayHoldNoData(const fbs::OpDescView& op, const std::string& type, const std::string& param) {
  if (type == "conditional_block") {
    const bool scalar =
        op.ContainsAttr("is_scalar_condition") && op.GetAttr<bool>("is_scalar_condition");
    return param == "Input" || (param == "Cond" && !scalar);
  }
  if (type == "while") return param != "Condition";
  if (type == "merge_lod_tensor") return param == "InTrue" || param == "InFalse";
  return type == "write_back" && param == "Dst_LoDTensor";
}

void AddOutputs(const fbs::OpDescView& op, std::set<std::string>* written) {
  for (const std::string& param : op.OutputArgumentNames()) {
    for (const std::string& name : op.Output(param)) written->insert(name);
  }
}

// What operators write; the writes of each sub-block are collected once.
class Writes {
 public:
  explicit Writes(const fbs::ProgramDescView& program) : program_(program) {}

  // The operator's outputs, the destination of write_back and, for an
  // operator running a sub-block, all that the block writes. "feed" and
  // "fetch" do not run.
  void AddOp(const fbs::OpDescView& op, std::set<std::string>* written) {
    const std::string type = op.Type();
    if (type == "feed" || type == "fetch") return;
    AddOutputs(op, written);
    if (type == "write_back") {
      // The array form also fills positions of its source back.
      for (const char* param : {"Dst_LoDTensor", "Dst_LoDTensorArray", "Src_LoDTensorArray"}) {
        for (const std::string& name : op.Input(param)) written->insert(name);
      }
    }
    if (RunsSubBlocks(type) && op.ContainsAttr("sub_block")) {
      const std::set<std::string>& sub = OfBlock(op.GetAttr<int32_t>("sub_block"));
      if (&sub != written) written->insert(sub.begin(), sub.end());
    }
  }

  // All that the block's operators write.
  // A block of a cycle reads as what it had when the cycle came back to it
  // (such a program is refused when it runs); an index outside the program
  // writes nothing (refused when its program is built).
  const std::set<std::string>& OfBlock(int block_idx) {
    auto it = blocks_.find(block_idx);
    if (it != blocks_.end()) return it->second;
    std::set<std::string>& all = blocks_[block_idx];
    if (block_idx < 0 || block_idx >= static_cast<int>(program_.BlocksSize())) return all;
    const fbs::BlockDescView* block = program_.GetBlock(block_idx);
    for (size_t i = 0; i < block->OpsSize(); ++i) {
      AddOp(*block->GetOp(static_cast<int32_t>(i)), &all);
    }
    return all;
  }

 private:
  const fbs::ProgramDescView& program_;
  std::map<int, std::set<std::string>> blocks_;
};

}  // namespace

std::set<std::string> BlockWrites(const fbs::ProgramDescView& program, int block_idx) {
  return Writes(program).OfBlock(block_idx);
}

namespace {

// Every variable the operator names, inputs and outputs, and for an
// operator running a sub-block every variable that block (and the blocks it
// runs) names; `visited` holds the blocks already walked.
void AddNames(const fbs::ProgramDescView& program, const fbs::OpDescView& op,
              std::set<int>* visited, std::set<std::string>* names) {
  for (const std::string& param : op.InputArgumentNames()) {
    for (const std::string& name : op.Input(param)) names->insert(name);
  }
  AddOutputs(op, names);
  if (!RunsSubBlocks(op.Type()) || !op.ContainsAttr("sub_block")) return;
  const int sub = op.GetAttr<int32_t>("sub_block");
  if (sub < 0 || sub >= static_cast<int>(program.BlocksSize()) || !visited->insert(sub).second) {
    return;
  }
  const fbs::BlockDescView* block = program.GetBlock(sub);
  for (size_t i = 0; i < block->OpsSize(); ++i) {
    AddNames(program, *block->GetOp(static_cast<int32_t>(i)), visited, names);
  }
}

}  // namespace

std::set<std::string> LoopState(const fbs::ProgramDescView& program, int block_idx,
                                const std::string& cond) {
  std::set<std::string> state = {cond};
  if (block_idx < 0 || block_idx >= static_cast<int>(program.BlocksSize())) return state;
  const fbs::BlockDescView* block = program.GetBlock(block_idx);
  Writes writes(program);
  const std::set<std::string>& body_writes = writes.OfBlock(block_idx);
  struct OpNames {
    std::set<std::string> writes;
    std::set<std::string> names;
  };
  std::vector<OpNames> ops(block->OpsSize());
  for (size_t i = 0; i < ops.size(); ++i) {
    const fbs::OpDescView* op = block->GetOp(static_cast<int32_t>(i));
    writes.AddOp(*op, &ops[i].writes);
    std::set<int> visited;
    AddNames(program, *op, &visited, &ops[i].names);
    ops[i].names.insert(ops[i].writes.begin(), ops[i].writes.end());
  }
  // Each round adds the names of every operator that writes a state
  // variable; the set only grows, so the rounds end.
  for (bool grew = true; grew;) {
    grew = false;
    for (OpNames& op : ops) {
      if (op.names.empty()) continue;
      const bool writes_state =
          std::any_of(op.writes.begin(), op.writes.end(),
                      [&state](const std::string& name) { return state.count(name) != 0; });
      if (!writes_state) continue;
      state.insert(op.names.begin(), op.names.end());
      op.names.clear();
      grew = true;
    }
  }
  std::set<std::string> written_state;
  for (const std::string& name : state) {
    if (body_writes.count(name) != 0) written_state.insert(name);
  }
  return written_state;
}

void CheckBlockDataFlow(const fbs::ProgramDescView& program, int block_idx, const Scope& scope,
                        const std::vector<BlockOp>& enclosing) {
  Writes writes(program);
  // Written before the first operator of the block runs.
  std::set<std::string> written;
  const fbs::BlockDescView* main = program.GetBlock(0);
  for (size_t i = 0; i < main->OpsSize(); ++i) {
    const fbs::OpDescView* op = main->GetOp(static_cast<int32_t>(i));
    if (op->Type() == "feed") AddOutputs(*op, &written);
  }
  for (const BlockOp& at : enclosing) {
    const fbs::BlockDescView* block = program.GetBlock(at.block_idx);
    for (size_t i = 0; i < at.op_idx; ++i) {
      writes.AddOp(*block->GetOp(static_cast<int32_t>(i)), &written);
    }
  }

  const fbs::BlockDescView* block = program.GetBlock(block_idx);
  for (size_t i = 0; i < block->OpsSize(); ++i) {
    const fbs::OpDescView* op = block->GetOp(static_cast<int32_t>(i));
    const std::string type = op->Type();
    for (const std::string& param : op->InputArgumentNames()) {
      if (MayHoldNoData(*op, type, param)) continue;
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
            << ", a variable that no feed and no earlier operator writes";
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
    writes.AddOp(*op, &written);
  }
}

void CheckInPlace(const fbs::OpDescView& op_desc, const KernelBase& kernel) {
  const std::string type = op_desc.Type();
  if (RunsSubBlocks(type)) return;
  // Each output variable and the argument that names it first: two outputs
  // in one variable leave it with the shape of whichever the operator sizes
  // last, so the other's values go past its buffer or are lost.
  std::map<std::string, std::string> outputs;
  for (const std::string& param : op_desc.OutputArgumentNames()) {
    for (const std::string& name : op_desc.Output(param)) {
      const auto seen = outputs.emplace(name, param);
      CHECK(seen.second) << "operator " << type << " writes " << name << " as "
                         << (seen.first->second == param
                                 ? "two of its " + param
                                 : "both " + seen.first->second + " and " + param);
    }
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

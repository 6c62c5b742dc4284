/*
 * Turns one block into a list of instructions and runs them. The constructor creates and attaches
 * each operator, then picks its kernel, then checks the data flow of the whole block before Init
 * hands out contexts. Run keeps a per-thread stack of the blocks in progress and the operator each
 * has reached. A kernel that builds a nested program during Run reaches the same constructor,
 * which reads that stack to refuse a block already running and to learn which operators came
 * before.
 */
#include "core/program.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/op_registry.h"
#include "core/program_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

namespace {

// The blocks whose programs are running on this thread, outermost first,
// each with the operator it runs. A nested program is built while its
// enclosing programs run (by the kernel of the operator running its block),
// so these are exactly its own block's enclosing chain.
struct ActiveBlock {
  // Compared by address only, so two descriptions with equal contents count as different programs.
  const fbs::ProgramDescView* program;
  int block_idx;
  // Position among all operators of the block, "feed" and "fetch" included, as the data flow check
  // uses it to index the description.
  size_t op_idx;
};
thread_local std::vector<ActiveBlock> active_blocks;

bool BlockIsRunning(const fbs::ProgramDescView* program, int block_idx) {
  return std::any_of(active_blocks.begin(), active_blocks.end(), [&](const ActiveBlock& b) {
    return b.program == program && b.block_idx == block_idx;
  });
}

// The operators running the enclosing blocks of a program of `program`
// being built now.
std::vector<BlockOp> EnclosingOps(const fbs::ProgramDescView* program) {
  std::vector<BlockOp> ops;
  for (const ActiveBlock& b : active_blocks) {
    // Entries of another description are dropped, because their block indexes would point at
    // unrelated blocks of this one.
    if (b.program == program) ops.push_back({b.block_idx, b.op_idx});
  }
  return ops;
}

class ActiveBlockScope {
 public:
  ActiveBlockScope(const fbs::ProgramDescView* program, int block_idx) {
    active_blocks.push_back({program, block_idx, 0});
  }
  // Entries must come off in reverse order, since Runs writes to whichever is last; a nested
  // program has removed its own by the time the outer one moves on.
  ~ActiveBlockScope() { active_blocks.pop_back(); }
  void Runs(size_t op_idx) { active_blocks.back().op_idx = op_idx; }
};

bool RunsSubBlocks(const std::string& type) {
  return type == "while" || type == "conditional_block" || type == "subgraph";
}

// The candidate with the alias, or the end.
std::vector<std::unique_ptr<KernelBase>>::iterator FindAlias(
    std::vector<std::unique_ptr<KernelBase>>* kernels, const std::string& alias) {
  return std::find_if(kernels->begin(), kernels->end(),
                      [&](const std::unique_ptr<KernelBase>& k) { return k->alias() == alias; });
}

// The kernel the description names through the kernel-type attribute.
std::unique_ptr<KernelBase> ChooseNamedKernel(OpZent* op, const fbs::OpDescView& op_desc) {
  const std::string type = op_desc.Type();
  const std::string value = op_desc.GetAttr<std::string>(kKernelTypeAttr);
  std::string op_type;
  std::string alias;
  Place place;
  ParseKernelType(value, &op_type, &alias, &place);
  CheckKernelTypePlace(place, value);
  VLOG(3) << "Found the attr '" << kKernelTypeAttr << "': " << value << " for " << type;

  std::vector<std::unique_ptr<KernelBase>> kernels = op->CreateKernels({place});
  // The host is tried only when ARM gives no candidate at all. ARM candidates that lack the alias
  // end in the fatal check below.
  if (kernels.empty() && place.target == TargetType::kARM) {
    place.target = TargetType::kHost;
    kernels = op->CreateKernels({place});
  }
  CHECK_GT(kernels.size(), 0) << "\nError: This model is not supported, because kernel for '"
                              << op_type << "' is not supported by Morvik-Zent.";
  auto it = FindAlias(&kernels, alias);
  CHECK(it != kernels.end());
  return std::move(*it);
}

}  // namespace

// Without the attribute: the candidates of the first place that has any
// (host before ARM); among them the "def" kernel, else the first in the
// stated order. Null when there is no candidate.
std::unique_ptr<KernelBase> ChooseDefaultKernel(OpZent* op, const std::string& type) {
  VLOG(3) << "The attr '" << kKernelTypeAttr << "' not found, pick the first kernel for "
          << type;
  std::vector<KernelGroup> groups =
      op->CreateKernelGroups({Place(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW),
                              Place(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW)});
  if (groups.empty()) {
    LOG(WARNING) << "No kernels found for " << type;
    // The instruction is still built without a kernel. That is harmless for "feed" and "fetch",
    // which are skipped, and fatal for another operator once it runs.
    return nullptr;
  }
  std::vector<std::unique_ptr<KernelBase>>& first = groups.front().kernels;
  // Only the first group is searched: with host kernels "a" and "b" and an ARM kernel "def", the
  // result is "a".
  auto it = FindAlias(&first, "def");
  if (it == first.end()) it = first.begin();
  return std::move(*it);
}

Instruction::Instruction(std::shared_ptr<OpZent> op, std::unique_ptr<KernelBase> kernel)
    : op_(std::move(op)), kernel_(std::move(kernel)) {
  if (op_ == nullptr) return;
  is_feed_fetch_ = op_->op_type() == "feed" || op_->op_type() == "fetch";
  checked_inputs_.Watch(*op_);
}

void Instruction::Run() {
  CHECK(op_) << "op null";
  CHECK(kernel_) << "kernel null";
  // Returns before the shape check too, so later input changes go unnoticed by a run-once
  // operator.
  if (op_->RunsOnce() && has_run_) return;
  // Shape inference relies on the check having seen these very inputs.
  if (first_run_ || checked_inputs_.Changed()) {
    first_run_ = false;
    CHECK(op_->CheckShape());
    // Recorded only after the check has passed, so later runs compare against accepted shapes.
    checked_inputs_.Record();
  }
  op_->InferShapeCached();
  kernel_->Launch();
  has_run_ = true;
}

RuntimeProgram::RuntimeProgram(const std::shared_ptr<const fbs::ProgramDescView>& program_desc,
                               Scope* exec_scope, int block_idx, bool flag)
    : flag_(flag), exec_scope_(exec_scope), program_desc_(program_desc.get()),
      block_idx_(block_idx) {
  (void)flag_;
  CHECK(program_desc);
  const int block_size = static_cast<int>(program_desc->BlocksSize());
  CHECK(block_size) << "No block found!";
  CHECK(block_idx >= 0 && block_idx < block_size)
      << "Invalid block index, expected [0," << (block_size - 1) << "] but got " << block_idx;
  CHECK(!BlockIsRunning(program_desc.get(), block_idx))
      << "block " << block_idx
      << " is already running: a sub-block must not name its own or an enclosing block";

  const fbs::BlockDescView* block = program_desc->GetBlock(block_idx);
  instructions_.emplace_back();
  std::vector<Instruction>& list = instructions_.front();
  const size_t num_ops = block->OpsSize();
  for (size_t i = 0; i < num_ops; ++i) {
    const fbs::OpDescView* op_desc = block->GetOp(static_cast<int32_t>(i));
    CHECK(op_desc);
    const std::string type = op_desc->Type();
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    CHECK(op) << "\nError: This model is not supported, because operator '" << type
              << "' is not supported by Morvik-Zent.";
    if (RunsSubBlocks(type)) op->SetProgramDesc(program_desc);
    // Attaching comes before the kernel choice because each candidate copies the parameter record
    // when it is created; SetProgramDesc precedes both for the same reason.
    op->Attach(*op_desc, exec_scope_);

    std::unique_ptr<KernelBase> kernel = op_desc->ContainsAttr(kKernelTypeAttr)
                                             ? ChooseNamedKernel(op.get(), *op_desc)
                                             : ChooseDefaultKernel(op.get(), type);
    if (kernel != nullptr) CheckInPlace(*op_desc, *kernel);
    list.emplace_back(std::move(op), std::move(kernel));
  }
  // Waits for the loop to end, since it looks at the tensors the operators have bound. If operator
  // 4 of block 0 is running block 1, the enclosing list is {0, 4} and operators 0 to 3 count as
  // earlier writers.
  CheckBlockDataFlow(*program_desc, block_idx, *exec_scope_, EnclosingOps(program_desc.get()));
  Init();
}

RuntimeProgram::~RuntimeProgram() {
  // Destroys instructions last to first, an order the vector's own destructor does not promise.
  for (std::vector<Instruction>& list : instructions_) {
    while (!list.empty()) list.pop_back();
  }
}

void RuntimeProgram::Init() {
  // Tests the outer list, which the constructor has filled with one entry, so a block without
  // operators passes.
  if (instructions_.empty()) LOG(FATAL) << "no instructions";
  for (Instruction& inst : instructions_.front()) {
    KernelBase* kernel = inst.mutable_kernel();
    if (kernel == nullptr) continue;
    const TargetType target = kernel->target();
    if (target == TargetType::kOpenCL || target == TargetType::kMetal) continue;
    kernel->SetContext(KernelContextFactory::Global().NewContext(target));
  }
}

void RuntimeProgram::Run() {
  ActiveBlockScope active(program_desc_, block_idx_);
  std::vector<Instruction>& list = instructions_.front();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].is_feed_fetch()) continue;
    // Set before the launch, because the kernel may build a nested program that reads this
    // position.
    active.Runs(i);
    list[i].Run();
  }
}

}  // namespace zent
}  // namespace morvik

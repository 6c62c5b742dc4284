#include "kernels/host/while_compute.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/program_checks.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

bool Names(const std::vector<std::string>& params,
           const std::function<std::vector<std::string>(const std::string&)>& args,
           const std::string& name) {
  for (const std::string& param : params) {
    for (const std::string& arg : args(param)) {
      if (arg == name) return true;
    }
  }
  return false;
}

// Whether `found` holds for an operator of the block or of a block that one
// of them runs ("sub_block"); each block is visited once.
bool AnyOp(const fbs::ProgramDescView& program, int block_idx,
           const std::function<bool(const fbs::OpDescView&)>& found, std::set<int>* visited) {
  if (block_idx < 0 || block_idx >= static_cast<int>(program.BlocksSize())) return false;
  if (!visited->insert(block_idx).second) return false;
  const fbs::BlockDescView* block = program.GetBlock(block_idx);
  for (size_t i = 0; i < block->OpsSize(); ++i) {
    const fbs::OpDescView* op = block->GetOp(static_cast<int32_t>(i));
    if (found(*op)) return true;
    if (op->ContainsAttr("sub_block") &&
        AnyOp(program, op->GetAttr<int32_t>("sub_block"), found, visited)) {
      return true;
    }
  }
  return false;
}

bool AnyOp(const fbs::ProgramDescView& program, int block_idx,
           const std::function<bool(const fbs::OpDescView&)>& found) {
  std::set<int> visited;
  return AnyOp(program, block_idx, found, &visited);
}

// Operators whose kernels draw random numbers: their outputs are no
// function of their inputs.
bool DrawsRandomNumbers(const fbs::OpDescView& op) {
  const std::string type = op.Type();
  return type == "uniform_random" || type == "gaussian_random" || type == "sampling_id";
}

#ifdef MORVIK_FUZZ_BUILD
// A model may ask for a loop of 2^63 passes that changes its state in each
// (a counter stepping away from its bound until it wraps): no fault of the
// library, and no repetition to find, but it would stop the fuzzer as a
// hang. The fuzz build ends such a run as a bad model after kFuzzMaxPasses
// passes over all the loops of the process: nested loops multiply their
// passes, and a pass can cost in proportion to the passes before it (an
// array that grows by an element a pass has all its elements' shapes
// checked before each operator that reads it).
constexpr uint64_t kFuzzMaxPasses = uint64_t{1} << 10;
std::atomic<uint64_t> fuzz_passes{0};
#endif

// The loop's condition, read before every pass since the body rewrites it:
// one bool element (none at all is GetCondData's fault).
bool LoopCondition(const TensorZent* cond, const std::string& name) {
  CHECK(cond->precision() == PrecisionType::kBool && cond->numel() <= 1)
      << "while: the condition " << name << " " << cond->dims() << " of "
      << PrecisionToStr(cond->precision()) << " is not one bool element";
  return GetCondData(cond);
}

}  // namespace

bool GetCondData(const TensorZent* cond) {
  const TargetType target = cond->target();
  if (target != TargetType::kHost && target != TargetType::kX86 && target != TargetType::kARM) {
    LOG(INFO) << "Unsupported target: " << TargetToStr(target);
    return false;
  }
  CHECK(cond->numel() > 0 && ReadableBytes(cond) > 0)
      << "the condition " << cond->dims() << " holds no data";
  return *cond->data<uint8_t>() != 0;
}

bool BlockNamesVariable(const fbs::ProgramDescView& program, int block_idx,
                        const std::string& name) {
  return AnyOp(program, block_idx, [&name](const fbs::OpDescView& op) {
    return Names(
               op.InputArgumentNames(), [&op](const std::string& p) { return op.Input(p); },
               name) ||
           Names(
               op.OutputArgumentNames(), [&op](const std::string& p) { return op.Output(p); },
               name);
  });
}

void WhileCompute::PrepareForRun() {
  const operators::WhileParam& param = Param();
  if (program_ != nullptr) return;
  program_.reset(new RuntimeProgram(param.program_desc, param.exec_scope, param.block_idx, false));
  body_names_cond_ = BlockNamesVariable(*param.program_desc, param.block_idx, param.cond_name);
  checks_progress_ = !AnyOp(*param.program_desc, param.block_idx, DrawsRandomNumbers);
  if (checks_progress_) {
    const std::set<std::string> state =
        LoopState(*param.program_desc, param.block_idx, param.cond_name);
    progress_.Bind(param.exec_scope, std::vector<std::string>(state.begin(), state.end()));
  }
}

void WhileCompute::Run() {
  const operators::WhileParam& param = Param();
  const TensorZent* cond = param.cond;
  if (!LoopCondition(cond, param.cond_name)) return;
  CHECK(body_names_cond_) << "the loop of block " << param.block_idx
                          << " cannot end: its body never names the condition " << param.cond_name;
  progress_.Restart();
  do {
#ifdef MORVIK_FUZZ_BUILD
    CHECK(fuzz_passes.fetch_add(1, std::memory_order_relaxed) < kFuzzMaxPasses)
        << "while: the loop of block " << param.block_idx << " makes the loops run more than "
        << kFuzzMaxPasses << " passes (the fuzz build's bound)";
#endif
    program_->Run();
    if (!LoopCondition(cond, param.cond_name)) return;
    CHECK(!checks_progress_ || !progress_.PassRepeated())
        << "while: the loop of block " << param.block_idx
        << " cannot end: a pass left all that its condition depends on unchanged";
  } while (true);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(while_compute) {
  kernels::host::RegisterHostKernel<kernels::host::WhileCompute>("while", "def", {});
}

}  // namespace zent
}  // namespace morvik

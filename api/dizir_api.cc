/*
 * Loads a model and runs it, with parameters in a root scope and working variables in an exec
 * scope below it. Build fixes the order: load, convert weights, create the variables and the
 * runtime program, then resolve inputs and outputs. The steps share scope_, program_desc_ and
 * program_, and tensor lookups go through the exec scope, which callers can reach only once
 * program_ is set. After that a caller writes the input tensors, calls Run and reads the output
 * tensors; TryShrinkMemory can release storage between runs.
 */
#include "api/dizir_api.h"

#include <set>
#include <utility>

#include "api/dequantize_weights.h"
#include "core/device_info.h"
#include "core/model/base/traits.h"
#include "model_parser/model_parser.h"
#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

namespace {

// These two names belong to tensor arrays that BuildRuntimeProgram creates itself in the root
// scope, so the general handling of persistable variables and the clearing of arrays pass them
// over.
bool IsFeedOrFetch(const std::string& name) { return name == "feed" || name == "fetch"; }

// The variable names of the feed (or fetch) operators of block 0, indexed
// by their "col". The columns must be exactly 0 to count - 1, each once.
std::vector<std::string> NamesByColumn(const fbs::BlockDescView& block, const std::string& type) {
  std::vector<const fbs::OpDescView*> ops;
  for (size_t i = 0; i < block.OpsSize(); ++i) {
    const fbs::OpDescView* op = block.GetOp(static_cast<int32_t>(i));
    if (op->Type() == type) ops.push_back(op);
  }
  const int count = static_cast<int>(ops.size());
  std::vector<std::string> names(ops.size());
  std::vector<bool> seen(ops.size(), false);
  for (const fbs::OpDescView* op : ops) {
    const int col = op->GetAttr<int32_t>("col");
    CHECK(col >= 0 && col < count) << "the \"col\" " << col << " of a " << type
                                   << " operator is outside [0, " << count << ")";
    // With every "col" in range and none repeated, each slot of `names` gets filled. For two
    // operators, columns 1 and 0 pass, 0 and 2 fail the range check, and 1 and 1 fail here.
    CHECK(!seen[col]) << "two " << type << " operators have the \"col\" " << col;
    seen[col] = true;
    // A feed operator writes a network input, so its output name counts; a fetch operator reads a
    // network output, so its input name does.
    names[col] = type == "feed" ? operators::FirstOutputName(*op, "Out")
                                : operators::FirstInputName(*op, "X");
  }
  return names;
}

// Frees a tensor's storage unless it is persistable or its buffer is one a
// persistable tensor holds (an in-place view of a weight).
void ShrinkTensor(TensorZent* tensor, const std::set<const Buffer*>& kept) {
  if (tensor->persistable() || kept.count(tensor->buffer().get()) != 0) return;
  tensor->clear();
}

// The buffers of the persistable tensors of a scope's own variables.
void CollectPersistableBuffers(const Scope& scope, std::set<const Buffer*>* kept) {
  for (const std::string& name : scope.LocalVarNames()) {
    const Variable* var = scope.FindLocalVar(name);
    if (var == nullptr) continue;
    if (var->IsType<TensorZent>()) {
      const TensorZent& t = var->Get<TensorZent>();
      if (t.persistable()) kept->insert(t.buffer().get());
    } else if (var->IsType<TensorArray>()) {
      for (const TensorZent& t : var->Get<TensorArray>()) {
        if (t.persistable()) kept->insert(t.buffer().get());
      }
    }
  }
}

}  // namespace

void DizirPredictor::Build(const std::string& model, bool model_from_memory) {
  if (model_from_memory) {
    LoadModelNaiveFromMemory(model, scope_.get(), program_desc_.get());
  } else {
    LoadModelNaiveFromFile(model, scope_.get(), program_desc_.get());
  }
  // Has to follow the load, which fills the scope and the description, and precede the program
  // build, so that the program is set up on float weights.
  DequantizeWeight();
  BuildRuntimeProgram(program_desc_, false);
  PrepareFeedFetch();
}

void DizirPredictor::Build(const std::string& model_dir, const std::string& model_buffer,
                           const std::string& param_buffer, ZentModelType model_type,
                           bool model_from_memory) {
  LOG(FATAL) << "Unknown model type";
}

void DizirPredictor::DequantizeWeight() { DequantizeWeights(program_desc_.get(), scope_.get()); }

void DizirPredictor::BuildRuntimeProgram(
    const std::shared_ptr<fbs::ProgramDescView>& program_desc, bool flag) {
  Scope* exec_scope = scope_->NewScope();
  scope_->Var("feed")->GetMutable<TensorArray>();
  scope_->Var("fetch")->GetMutable<TensorArray>();
  CHECK(program_desc);
  const size_t block_size = program_desc->BlocksSize();
  CHECK(block_size);
  for (size_t b = 0; b < block_size; ++b) {
    const fbs::BlockDescView* block = program_desc->GetBlock(static_cast<int32_t>(b));
    for (size_t i = 0; i < block->VarsSize(); ++i) {
      const fbs::VarDescView* var_desc = block->GetVar(static_cast<int32_t>(i));
      const std::string name = var_desc->Name();
      if (var_desc->Persistable()) {
        if (!IsFeedOrFetch(name)) scope_->Var(name);
        continue;
      }
      // Var hands back the root-scope variable if the name exists there and otherwise creates one
      // in the exec scope; the FindLocalVar test below tells the two apart. Without it, a weight
      // just converted to float would be relabelled with the type in the description.
      Variable* var = exec_scope->Var(name);
      // A name that resolves to a root-scope variable (a loaded parameter)
      // keeps the precision its stored data has.
      if (var_desc->GetType() == VarDescAPI::Type::LOD_TENSOR &&
          exec_scope->FindLocalVar(name) == var) {
        var->GetMutable<TensorZent>()->set_precision(
            fbs::ConvertPrecisionType(var_desc->GetDataType()));
      }
    }
    for (size_t i = 0; i < block->OpsSize(); ++i) {
      // The flag makes Run empty the tensor arrays afterwards; one operator of this type in any
      // block is enough to set it.
      if (block->GetOp(static_cast<int32_t>(i))->Type() == "lod_array_length") {
        uses_tensor_arrays_ = true;
      }
    }
  }
  // From here on exec_scope() returns the scope filled above instead of null, which GetInput and
  // GetOutput rely on.
  program_.reset(new RuntimeProgram(program_desc, exec_scope, 0, false));
}

void DizirPredictor::PrepareFeedFetch() {
  const fbs::BlockDescView* block = program_desc_->GetBlock(0);
  CHECK(block);
  input_names_ = NamesByColumn(*block, "feed");
  output_names_ = NamesByColumn(*block, "fetch");
  input_precisions_.assign(input_names_.size(), PRECISION(kUnk));
  // The precision each input tensor has now, before a caller writes to it, becomes the reference
  // for CheckInputValid. Writing input 0 later with another element type gives a warning for index
  // 0 at the next Run.
  for (size_t i = 0; i < input_names_.size(); ++i) {
    input_precisions_[i] = GetInput(i)->precision();
  }
}

// The offset is the feed operator's "col". The pointer leads to the tensor the program reads, so
// writing through it sets the input with no copy step.
TensorZent* DizirPredictor::GetInput(size_t offset) {
  CHECK(input_names_.size() > offset) << "The network has " << input_names_.size() << " inputs"
                                      << ", the offset should be less than this.";
  Variable* in_var = exec_scope()->FindVar(input_names_[offset]);
  CHECK(in_var) << "no fatch variable " << input_names_[offset] << " in exec_scope";
  return in_var->GetMutable<TensorZent>();
}

const TensorZent* DizirPredictor::GetOutput(size_t offset) const {
  CHECK(output_names_.size() > offset) << "The network has " << output_names_.size()
                                       << " outputs" << ", the offset should be less than this.";
  Variable* out_var = exec_scope()->FindVar(output_names_[offset]);
  CHECK(out_var) << "no fatch variable " << output_names_[offset] << " in exec_scope";
  return out_var->GetMutable<TensorZent>();
}

// Scans the names in "col" order and hands over to GetInput, so the first match wins if two feed
// operators name the same variable.
TensorZent* DizirPredictor::GetInputByName(const std::string& name) {
  for (size_t i = 0; i < input_names_.size(); ++i) {
    if (input_names_[i] == name) return GetInput(i);
  }
  LOG(INFO) << "Model do not have input named with: [" << name << "], model's inputs include:";
  for (const std::string& input : input_names_) LOG(INFO) << "[" << input << "]";
  return nullptr;
}

const TensorZent* DizirPredictor::GetOutputByName(const std::string& name) {
  for (size_t i = 0; i < output_names_.size(); ++i) {
    if (output_names_[i] == name) return GetOutput(i);
  }
  LOG(INFO) << "Model do not have output named with: [" << name
            << "], model's outputs include:";
  for (const std::string& output : output_names_) LOG(INFO) << "[" << output << "]";
  return nullptr;
}

// Unlike the two lookups by name above, a missing name is fatal here. Parameters in the root scope
// can be found too.
const TensorZent* DizirPredictor::GetTensor(const std::string& name) const {
  Variable* var = exec_scope()->FindVar(name);
  CHECK(var) << "no fatch variable " << name << " in exec_scope";
  return &var->Get<TensorZent>();
}

std::vector<std::string> DizirPredictor::GetInputNames() { return input_names_; }

std::vector<std::string> DizirPredictor::GetOutputNames() { return output_names_; }

const std::vector<PrecisionType>& DizirPredictor::GetInputPrecisions() const {
  return input_precisions_;
}

void DizirPredictor::CheckInputValid() {
  for (size_t i = 0; i < input_precisions_.size(); ++i) {
    const PrecisionType actual = GetInput(i)->precision();
    if (actual != input_precisions_[i]) {
      LOG(WARNING) << " Error input tensor precision type. Input index (" << i
                   << ") Tensor name (" << input_names_[i] << ") Require precision type ("
                   << PrecisionToStr(input_precisions_[i]) << ") Input precision type ("
                   << PrecisionToStr(actual) << ").";
    }
  }
}

void DizirPredictor::Run() {
  CheckInputValid();
  program_->Run();
  // Emptied after the program, so that elements appended in one run are not still there when the
  // next begins.
  if (uses_tensor_arrays_) ClearTensorArray(program_desc_);
  // The fetch: every output holds data for its elements once the program
  // ran (an operator listing it may still not have written it).
  for (size_t i = 0; i < output_names_.size(); ++i) {
    const TensorZent* out = GetOutput(i);
    CHECK(out->HoldsElements()) << "fetch: output " << output_names_[i] << " " << out->dims()
                                << " holds no data for its elements";
  }
}

bool DizirPredictor::TryShrinkMemory() {
  DeviceInfo::workspace()->clear();
  Scope* exec = exec_scope();
  // Both scopes are scanned before anything is freed, since an exec-scope tensor may share the
  // buffer of a weight held in the root scope, and freeing needs the complete set.
  std::set<const Buffer*> kept;
  CollectPersistableBuffers(*scope_, &kept);
  CollectPersistableBuffers(*exec, &kept);
  for (const std::string& name : exec->LocalVarNames()) {
    Variable* var = exec->FindLocalVar(name);
    if (var == nullptr || var->IsEmpty()) continue;
    if (var->IsType<TensorZent>()) {
      ShrinkTensor(var->GetMutable<TensorZent>(), kept);
    } else if (var->IsType<TensorArray>()) {
      // Elements are judged one at a time: the array keeps its length, and only the elements that
      // are neither persistable nor sharing a kept buffer are cleared.
      for (TensorZent& t : *var->GetMutable<TensorArray>()) ShrinkTensor(&t, kept);
    }
  }
  return true;
}

void DizirPredictor::ClearTensorArray(
    const std::shared_ptr<const fbs::ProgramDescView>& program_desc) {
  for (size_t b = 0; b < program_desc->BlocksSize(); ++b) {
    const fbs::BlockDescView* block = program_desc->GetBlock(static_cast<int32_t>(b));
    for (size_t i = 0; i < block->VarsSize(); ++i) {
      const fbs::VarDescView* var = block->GetVar(static_cast<int32_t>(i));
      CHECK(var);
      const std::string name = var->Name();
      Variable* found = exec_scope()->FindVar(name);
      // Names are looked up from the exec scope, so arrays in the root scope are found too. A name
      // declared in several blocks may be cleared more than once, with the same result.
      if (found == nullptr || !found->IsType<TensorArray>() || IsFeedOrFetch(name)) continue;
      TensorArray* tensor_array_var = found->GetMutable<TensorArray>();
      CHECK(tensor_array_var);
      tensor_array_var->clear();
    }
  }
}

}  // namespace zent
}  // namespace morvik

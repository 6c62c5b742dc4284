// DizirPredictor: the light predictor. It loads a model container (from a
// file or a buffer) into a root scope of parameters and a read-only program
// description, turns integer-stored weights back into float, creates the
// variables of every block, builds the runtime program of block 0 and
// finds the inputs and outputs by the "col" of the feed and fetch operators.
//
//   DizirPredictor predictor(path, /*model_from_memory=*/false);
//   TensorZent* in = predictor.GetInput(0);
//   in->Resize({1, 3});
//   float* x = in->mutable_data<float>();  // ... write the input
//   predictor.Run();
//   const TensorZent* out = predictor.GetOutput(0);
//
// Inputs and outputs are the exec-scope tensors themselves; the feed and
// fetch instructions never run. Any failure is fatal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/morvik_model_type.h"
#include "api/morvik_place.h"
#include "core/program.h"
#include "core/scope.h"
#include "core/tensor.h"
#include "core/types.h"
#include "model_parser/flatbuffers/program_desc.h"

namespace morvik {
namespace zent {

using zent_api_dranex::ZentModelType;

class DizirPredictor {
 public:
  // `model` is a file path, or the whole container with model_from_memory.
  DizirPredictor(const std::string& model, bool model_from_memory)
      : scope_(std::make_shared<Scope>()),
        program_desc_(std::make_shared<fbs::ProgramDescView>()) {
    Build(model, model_from_memory);
  }
  // The two-buffer form; its build is always fatal.
  DizirPredictor(const std::string& model_dir, const std::string& model_buffer,
                 const std::string& param_buffer, bool model_from_memory,
                 ZentModelType model_type)
      : scope_(std::make_shared<Scope>()),
        program_desc_(std::make_shared<fbs::ProgramDescView>()) {
    Build(model_dir, model_buffer, param_buffer, model_type, model_from_memory);
  }
  DizirPredictor(const DizirPredictor&) = delete;
  DizirPredictor& operator=(const DizirPredictor&) = delete;

  // Load, DequantizeWeight, BuildRuntimeProgram, PrepareFeedFetch.
  MORVIK_API void Build(const std::string& model, bool model_from_memory);
  // Fatal: "Unknown model type".
  MORVIK_API void Build(const std::string& model_dir, const std::string& model_buffer,
                        const std::string& param_buffer, ZentModelType model_type,
                        bool model_from_memory);

  // Converts the 8- and 16-bit weights of weight-quantised operators to
  // float in the root scope.
  MORVIK_API void DequantizeWeight();
  // A new exec scope, the variables of every block, and the runtime
  // program of block 0. The flag is not read.
  MORVIK_API void BuildRuntimeProgram(const std::shared_ptr<fbs::ProgramDescView>& program_desc,
                                      bool flag);
  // Input and output names in "col" order, and the inputs' precisions. The
  // columns of each kind must be exactly 0 to count - 1.
  MORVIK_API void PrepareFeedFetch();

  MORVIK_API TensorZent* GetInput(size_t offset);
  MORVIK_API const TensorZent* GetOutput(size_t offset) const;
  // Null (after logging the names there are) when no input or output has
  // the name.
  MORVIK_API TensorZent* GetInputByName(const std::string& name);
  MORVIK_API const TensorZent* GetOutputByName(const std::string& name);
  // Any tensor variable reachable from the exec scope.
  const TensorZent* GetTensor(const std::string& name) const;

  MORVIK_API std::vector<std::string> GetInputNames();
  MORVIK_API std::vector<std::string> GetOutputNames();
  MORVIK_API const std::vector<PrecisionType>& GetInputPrecisions() const;

  // Warns about every input whose precision is not the one it had after the
  // build; the run goes on.
  MORVIK_API void CheckInputValid();
  void Run();

  // Frees the calling thread's workspace and the storage of the exec
  // scope's non-persistable tensors, except storage a persistable tensor
  // shares. Inputs must be written again afterwards.
  MORVIK_API bool TryShrinkMemory();
  // Empties every tensor-array variable but "feed" and "fetch".
  MORVIK_API void ClearTensorArray(const std::shared_ptr<const fbs::ProgramDescView>& program_desc);

  Scope* scope() const { return scope_.get(); }
  Scope* exec_scope() const { return program_ == nullptr ? nullptr : program_->exec_scope(); }
  const RuntimeProgram* program() const { return program_.get(); }
  const std::shared_ptr<fbs::ProgramDescView>& program_desc() const { return program_desc_; }

 private:
  std::shared_ptr<Scope> scope_;
  std::unique_ptr<RuntimeProgram> program_;
  std::shared_ptr<fbs::ProgramDescView> program_desc_;
  std::vector<std::string> input_names_;
  std::vector<std::string> output_names_;
  std::vector<PrecisionType> input_precisions_;
  bool uses_tensor_arrays_{false};
};

}  // namespace zent
}  // namespace morvik

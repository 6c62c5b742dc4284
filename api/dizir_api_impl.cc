/*
 * Adapts DizirPredictor to the public interface: Init picks the model source and builds the
 * wrapped predictor, and the tensor, name and run calls forward to it, with raw tensor pointers
 * wrapped in public Tensor objects. Init must come first, since raw_predictor_ is null until then;
 * CreateMorvikPredictor creates the object and calls Init before returning it.
 */
#include "api/dizir_api_impl.h"

#include "core/version.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

using zent_api_dranex::MobileConfig;
using zent_api_dranex::MorvikPredictor;
using zent_api_dranex::Tensor;

void DizirPredictorImpl::Init(const MobileConfig& config) {
  // A non-empty model source, whether path or container bytes, wins over the two-buffer form. When
  // it is empty, the constructor in the other branch ends in the fatal "Unknown model type".
  if (!config.model_source().empty()) {
    raw_predictor_.reset(new DizirPredictor(config.model_source(), config.is_model_from_memory()));
  } else {
    raw_predictor_.reset(new DizirPredictor(config.model_dir(), config.model_buffer(),
                                            config.param_buffer(), config.is_model_from_memory(),
                                            ZentModelType::kContainer));
  }
  threads_ = config.threads();
  mode_ = config.power_mode();
}

std::unique_ptr<Tensor> DizirPredictorImpl::GetInput(int i) {
  // A negative index widens to a huge offset, which the range check refuses.
  return std::unique_ptr<Tensor>(new Tensor(raw_predictor_->GetInput(static_cast<size_t>(i))));
}

std::unique_ptr<const Tensor> DizirPredictorImpl::GetOutput(int i) const {
  return std::unique_ptr<const Tensor>(
      new Tensor(raw_predictor_->GetOutput(static_cast<size_t>(i))));
}

void DizirPredictorImpl::Run() {
  // Applied on every run, because the mode belongs to the calling thread and Run may come from
  // another thread than Init did.
  DeviceInfo::Global().SetRunMode(mode_, threads_);
  raw_predictor_->Run();
}

// Both forms are fatal; the return only completes the function.
std::shared_ptr<MorvikPredictor> DizirPredictorImpl::Clone() {
  LOG(FATAL) << "The Clone API is not supported in LigthPredictor";
  return nullptr;
}

std::shared_ptr<MorvikPredictor> DizirPredictorImpl::Clone(
    const std::vector<std::string>& var_names) {
  LOG(FATAL) << "The Clone API is not supported in LigthPredictor";
  return nullptr;
}

std::string DizirPredictorImpl::GetVersion() const { return kMorvikZentVersion; }

std::vector<std::string> DizirPredictorImpl::GetInputNames() {
  return raw_predictor_->GetInputNames();
}

std::vector<std::string> DizirPredictorImpl::GetOutputNames() {
  return raw_predictor_->GetOutputNames();
}

bool DizirPredictorImpl::TryShrinkMemory() { return raw_predictor_->TryShrinkMemory(); }

std::unique_ptr<Tensor> DizirPredictorImpl::GetInputByName(const std::string& name) {
  return std::unique_ptr<Tensor>(new Tensor(raw_predictor_->GetInputByName(name)));
}

std::unique_ptr<const Tensor> DizirPredictorImpl::GetTensor(const std::string& name) const {
  return std::unique_ptr<const Tensor>(new Tensor(raw_predictor_->GetTensor(name)));
}

}  // namespace zent

namespace zent_api_dranex {

template <typename ConfigT>
std::shared_ptr<MorvikPredictor> CreateMorvikPredictor(const ConfigT& config) {
  auto predictor = std::make_shared<zent::DizirPredictorImpl>();
  predictor->Init(config);
  return predictor;
}

// The template's body is visible only in this source, so callers elsewhere link against this
// instantiation.
template MORVIK_API std::shared_ptr<MorvikPredictor> CreateMorvikPredictor<MobileConfig>(
    const MobileConfig& config);

}  // namespace zent_api_dranex
}  // namespace morvik

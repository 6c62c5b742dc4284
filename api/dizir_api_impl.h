// The predictor of the public interface: one DizirPredictor, run under the
// configuration's power mode and thread count on whichever thread calls Run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "api/morvik_api.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {

class DizirPredictorImpl : public zent_api_dranex::MorvikPredictor {
 public:
  DizirPredictorImpl() = default;
  ~DizirPredictorImpl() override = default;

  // Builds the wrapped predictor from the configuration's model (on the
  // calling thread) and copies its power mode and thread count.
  void Init(const zent_api_dranex::MobileConfig& config);

  std::unique_ptr<zent_api_dranex::Tensor> GetInput(int i) override;
  std::unique_ptr<const zent_api_dranex::Tensor> GetOutput(int i) const override;
  void Run() override;
  std::shared_ptr<zent_api_dranex::MorvikPredictor> Clone() override;
  std::shared_ptr<zent_api_dranex::MorvikPredictor> Clone(
      const std::vector<std::string>& var_names) override;
  std::string GetVersion() const override;
  std::vector<std::string> GetInputNames() override;
  std::vector<std::string> GetOutputNames() override;
  bool TryShrinkMemory() override;
  std::unique_ptr<zent_api_dranex::Tensor> GetInputByName(const std::string& name) override;
  std::unique_ptr<const zent_api_dranex::Tensor> GetTensor(
      const std::string& name) const override;

  int threads() const { return threads_; }
  PowerMode mode() const { return mode_; }
  DizirPredictor* raw_predictor() const { return raw_predictor_.get(); }

 private:
  int32_t threads_{1};
  PowerMode mode_{kPowerNoBind};
  std::unique_ptr<DizirPredictor> raw_predictor_;
};

}  // namespace zent
}  // namespace morvik

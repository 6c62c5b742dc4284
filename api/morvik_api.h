// The public interface: configuration, tensor handles and the predictor.
//
//   using namespace morvik::zent_api_dranex;
//   MobileConfig config;
//   config.set_model_from_file("model.nb");
//   config.set_power_mode(kPowerHigh);
//   config.set_threads(2);
//   std::shared_ptr<MorvikPredictor> predictor = CreateMorvikPredictor(config);
//   std::unique_ptr<Tensor> input = predictor->GetInput(0);
//   input->Resize({1, 3, 224, 224});
//   float* in = input->mutable_data<float>();
//   ...                                  // write 1 * 3 * 224 * 224 values
//   predictor->Run();
//   std::unique_ptr<const Tensor> output = predictor->GetOutput(0);
//   const float* out = output->data<float>();
//
// Every failure is fatal: the library logs "Check failed: ..." and aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "morvik_model_type.h"
#include "morvik_place.h"
#include "morvik_power_mode.h"

namespace morvik {
namespace zent_api_dranex {

using shape_t = std::vector<int64_t>;
using lod_t = std::vector<std::vector<uint64_t>>;

enum CLTuneMode { CL_TUNE_NONE, CL_TUNE_RAPID, CL_TUNE_NORMAL, CL_TUNE_EXHAUSTIVE };
enum CLPrecisionType { CL_PRECISION_AUTO, CL_PRECISION_FP32, CL_PRECISION_FP16 };

// A non-owning handle on one tensor of a predictor. Valid as long as the
// predictor; every operation acts on the predictor's own tensor. An
// operation on a handle that holds no tensor (GetInputByName with a name
// that is no input) is fatal.
class MORVIK_API Tensor {
 public:
  explicit Tensor(void* raw);
  explicit Tensor(const void* raw);

  void Resize(const shape_t& shape);
  shape_t shape() const;

  // The tensor's elements as T, at its byte offset; no check of type or
  // size. Instances: double, float, int64_t, int32_t, int16_t, int8_t,
  // uint16_t, uint8_t, bool, void.
  template <typename T>
  const T* data() const;
  // Storage for shape() elements of T on `target`; records T's precision
  // (uint16_t has none: kUnk). Kept when large enough, else reallocated.
  // Instances: the element types of data() but void.
  template <typename T>
  T* mutable_data(TargetType target = TargetType::kHost) const;
  // Copies shape() elements of T to `out`; an empty tensor logs a warning
  // and copies nothing. Instances: float, int32_t, int64_t, int8_t, uint8_t.
  template <typename T>
  void CopyToCpu(T* out) const;

  // Lends `memory_size` bytes of the caller's memory on `target` to the
  // tensor; later mutable_data calls use it while it is large enough.
  void ShareExternalMemory(void* data, size_t memory_size, TargetType target);
  // No Metal back end: always null.
  void* mutable_metal_data(void* ptr) const;

  // Whether the tensor has storage.
  bool IsInitialized() const;
  TargetType target() const;
  PrecisionType precision() const;
  void SetPrecision(PrecisionType precision);
  lod_t lod() const;
  void SetLoD(const lod_t& lod);

 private:
  void* raw_tensor_;
};

// The predictor. Created by CreateMorvikPredictor; calls on one predictor
// must not overlap.
class MORVIK_API MorvikPredictor {
 public:
  MorvikPredictor() = default;
  MorvikPredictor(const MorvikPredictor&) = delete;
  MorvikPredictor& operator=(const MorvikPredictor&) = delete;

  // Input i and output i in the model's column order.
  virtual std::unique_ptr<Tensor> GetInput(int i) = 0;
  virtual std::unique_ptr<const Tensor> GetOutput(int i) const = 0;
  // Applies the configured power mode and threads on the calling thread,
  // then runs the program on the inputs as they stand.
  virtual void Run() = 0;
  virtual std::shared_ptr<MorvikPredictor> Clone() = 0;
  virtual std::shared_ptr<MorvikPredictor> Clone(const std::vector<std::string>& var_names) = 0;
  virtual std::string GetVersion() const = 0;
  virtual std::vector<std::string> GetInputNames() = 0;
  virtual std::vector<std::string> GetOutputNames() = 0;
  virtual std::vector<std::string> GetParamNames();
  // Frees the storage of the intermediate tensors and of the calling
  // thread's workspace; inputs must be written again before the next run.
  virtual bool TryShrinkMemory() = 0;
  // A handle holding no tensor when the name is no input.
  virtual std::unique_ptr<Tensor> GetInputByName(const std::string& name) = 0;
  virtual std::unique_ptr<const Tensor> GetTensor(const std::string& name) const = 0;
  virtual std::unique_ptr<Tensor> GetMutableTensor(const std::string& name);
  virtual void SaveOptimizedModel(const std::string& model_dir,
                                  ZentModelType model_type = ZentModelType::kContainer,
                                  bool record_info = false);
  virtual ~MorvikPredictor() = default;
};

// What every configuration holds. The power mode and thread count are
// applied to the calling thread at once; threads() and power_mode() are
// what the device accepted.
class MORVIK_API ConfigBase {
 public:
  explicit ConfigBase(PowerMode mode = kPowerNoBind, int threads = 1);

  void set_model_dir(const std::string& dir) { model_dir_ = dir; }
  const std::string& model_dir() const { return model_dir_; }

  void set_power_mode(PowerMode mode);
  PowerMode power_mode() const { return mode_; }
  void set_threads(int threads);
  int threads() const { return threads_; }

  // No OpenCL or Metal back end: these do nothing.
  void set_opencl_binary_path_name(const std::string& path, const std::string& name);
  void set_opencl_tune(CLTuneMode tune_mode = CL_TUNE_NONE, const std::string& path = "",
                       const std::string& name = "", size_t lws_repeats = 4);
  void set_opencl_precision(CLPrecisionType p = CL_PRECISION_AUTO);
  void set_metal_device(void* device);
  void set_metal_lib_path(const std::string& path);
  void set_metal_use_mps(bool flag);
  void set_metal_use_aggressive(bool flag);
  void set_metal_use_memory_reuse(bool flag);

  void add_discarded_pass(const std::string& pass);
  const std::vector<std::string>& discarded_passes() const { return discarded_passes_; }

  // Stores (cfg, bin) under a new, non-empty key; both must be non-empty.
  void set_subgraph_model_cache_buffers(const std::string& key, const std::vector<char>& cfg,
                                        const std::vector<char>& bin);
  const std::map<std::string, std::pair<std::vector<char>, std::vector<char>>>&
  subgraph_model_cache_buffers() const {
    return subgraph_model_cache_buffers_;
  }

  // No adapter library: these warn and do nothing.
  bool check_kalvex_device_name(const std::string& name);
  void set_kalvex_model_cache_buffers(const std::string& key, const std::vector<char>& buffer);

 protected:
  std::string model_dir_;
  int threads_{1};
  PowerMode mode_{kPowerNoBind};
  std::map<std::string, std::pair<std::vector<char>, std::vector<char>>>
      subgraph_model_cache_buffers_;
  std::vector<std::string> discarded_passes_;
};

// The configuration of the predictors this library builds: the model as a
// file path or as its bytes. The last model setter called decides.
class MORVIK_API MobileConfig : public ConfigBase {
 public:
  explicit MobileConfig(PowerMode mode = kPowerNoBind, int threads = 1)
      : ConfigBase(mode, threads) {}

  void set_model_from_file(const std::string& path);
  void set_model_from_buffer(const std::string& buffer);
  void set_model_from_buffer(std::string&& buffer);
  void set_model_from_buffer(const char* data, size_t size);
  // Deprecated two-buffer form; a predictor cannot be built from it.
  void set_model_buffer(const char* model_buffer, size_t model_buffer_size,
                        const char* param_buffer, size_t param_buffer_size);

  bool is_model_from_memory() const { return model_from_memory_; }
  // The path, or the model bytes when is_model_from_memory().
  const std::string& model_source() const { return model_source_; }
  const std::string& model_buffer() const { return legacy_model_buffer_; }
  const std::string& param_buffer() const { return legacy_param_buffer_; }

  // How the cache budget of blocked computations is taken, process-wide;
  // resizes the calling thread's workspace at once.
  void SetArmL3CacheSize(L3CacheSetMethod method = kUseDeviceL3, int absolute_val = -1);
  // Whether some core of the device has half-precision arithmetic.
  bool check_fp16_valid();

 private:
  bool model_from_memory_{false};
  std::string model_source_;
  std::string legacy_model_buffer_;
  std::string legacy_param_buffer_;
};

// A program description and its parameters as two byte strings.
class MORVIK_API CxxModelBuffer {
 public:
  CxxModelBuffer(const char* program, size_t program_size, const char* params,
                 size_t params_size);
  CxxModelBuffer(std::string&& program, std::string&& params);

  // Fatal when there is no program.
  const std::string& get_program() const;
  const std::string& get_params() const;
  bool is_empty() const;

 private:
  std::string program_;
  std::string params_data_;
};

// The configuration of a full-featured predictor, which this library does
// not build: its accelerator and warm-up setters warn and do nothing.
class MORVIK_API CxxConfig : public ConfigBase {
 public:
  explicit CxxConfig(PowerMode mode = kPowerNoBind, int threads = 1)
      : ConfigBase(mode, threads) {}

  // Fatal when the configuration holds no model buffer.
  const CxxModelBuffer& get_model_buffer() const;

  void set_vrx_workspace_l3_size_per_thread(int l3_size = 0xfffc00);
  void set_vrx_l3_cache_method(size_t l3_size, bool locked = false);
  void set_vrx_l3_cache_autotune(bool autotune);
  void set_vrx_dev_per_thread(int dev_id);
  void enable_vrx_multi_stream();
  void set_vrx_multi_encoder_precision(const std::string& precision = "int16");
  void set_vrx_multi_encoder_method(const std::string& precision = "int16",
                                    bool adaptive_seqlen = false);
  void set_vrx_local_quant(bool local_quant = false);
  void set_vrx_compute_precision(const std::string& precision = "int16");
  void set_vrx_conv_autotune(bool autotune = true, const std::string& autotune_file = "");
  void set_vrx_cluster_num(int num);
  void set_vrx_sdnn_num(int num);

  // Instances: float, double, int32_t, int64_t.
  template <typename T>
  void set_preferred_inputs_for_warmup(int group_idx, int tensor_idx, const shape_t& shape,
                                       const lod_t& lod = {}, T fill_value = 0,
                                       const void* data = nullptr);

 private:
  std::shared_ptr<CxxModelBuffer> model_buffer_;
};

// Builds a ready predictor from a configuration, loading the model on the
// calling thread. The one instance: MobileConfig.
template <typename ConfigT>
MORVIK_API std::shared_ptr<MorvikPredictor> CreateMorvikPredictor(const ConfigT& config);

// No OpenCL back end: false and -1.
MORVIK_API bool IsOpenCLBackendValid(bool check_fp16_valid = false);
MORVIK_API int GetOpenCLDeviceType();

}  // namespace zent_api_dranex
}  // namespace morvik

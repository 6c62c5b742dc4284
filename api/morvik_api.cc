// Configurations, the predictor base class and the back-end queries of the
// public interface.
#include "api/morvik_api.h"

#include <cstdint>
#include <utility>

#include "core/device_info.h"
#include "utils/logging.h"

namespace morvik {
namespace zent_api_dranex {

using zent::DeviceInfo;

// ---------------------------------------------------------------------------
// ConfigBase

namespace {

// Applies mode and threads on the calling thread and reports back what the
// device accepted.
void ApplyRunMode(PowerMode mode, int threads, PowerMode* mode_out, int* threads_out) {
  // SetRunMode goes first, as the two reads below report the state it leaves. The thread count is
  // the number of active ids: a request for 8 that leaves 4 ids active reports 4.
  DeviceInfo::Global().SetRunMode(mode, threads);
  *mode_out = DeviceInfo::mode();
  *threads_out = static_cast<int>(DeviceInfo::active_ids().size());
}

// Shared by the setters and queries whose back end is not built in: it logs the function's name
// and the build option, and the caller's arguments are dropped.
void WarnIgnored(const char* function, const char* option) {
  LOG(WARNING) << "The invoking of the function '" << function
               << "' is ignored, please rebuild it with " << option << "=ON.";
}

// The bytes of an application buffer; null is accepted only for zero bytes.
std::string CheckedBytes(const char* data, size_t size, const char* what) {
  CHECK(data != nullptr || size == 0) << "CxxModelBuffer: null " << what << " buffer of " << size
                                      << " bytes";
  // The explicit size keeps zero bytes inside the data, and a null pointer of size 0 gives an
  // empty string.
  return std::string(data == nullptr ? "" : data, size);
}

}  // namespace

// The device information must be initialised before a run mode is applied. The members end up with
// the accepted values, which may differ from the arguments.
ConfigBase::ConfigBase(PowerMode mode, int threads) {
  DeviceInfo::Init();
  ApplyRunMode(mode, threads, &mode_, &threads_);
}

// Passes on the thread count accepted last, not the one first asked for: after a request for 8 was
// cut to 4, changing the mode asks for 4.
void ConfigBase::set_power_mode(PowerMode mode) { ApplyRunMode(mode, threads_, &mode_, &threads_); }

// Also takes effect on the calling thread at once, not just when a predictor runs.
void ConfigBase::set_threads(int threads) { ApplyRunMode(mode_, threads, &mode_, &threads_); }

// This and the other OpenCL and Metal setters below accept their arguments and do nothing, without
// a warning.
void ConfigBase::set_opencl_binary_path_name(const std::string& path, const std::string& name) {}
void ConfigBase::set_opencl_tune(CLTuneMode tune_mode, const std::string& path,
                                 const std::string& name, size_t lws_repeats) {}
void ConfigBase::set_opencl_precision(CLPrecisionType p) {}
void ConfigBase::set_metal_device(void* device) {}
void ConfigBase::set_metal_lib_path(const std::string& path) {}
void ConfigBase::set_metal_use_mps(bool flag) {}
void ConfigBase::set_metal_use_aggressive(bool flag) {}
void ConfigBase::set_metal_use_memory_reuse(bool flag) {}

// Appends in call order; a name added twice is kept twice.
void ConfigBase::add_discarded_pass(const std::string& pass) { discarded_passes_.push_back(pass); }

void ConfigBase::set_subgraph_model_cache_buffers(const std::string& key,
                                                  const std::vector<char>& cfg,
                                                  const std::vector<char>& bin) {
  CHECK(!key.empty());
  CHECK(!cfg.empty());
  CHECK(!bin.empty());
  // A key can be set once; a second call with it is fatal rather than replacing the first pair.
  // Both vectors are copied, so the caller may free its own.
  CHECK_EQ(subgraph_model_cache_buffers_.count(key), 0);
  subgraph_model_cache_buffers_[key] = std::make_pair(cfg, bin);
}

bool ConfigBase::check_kalvex_device_name(const std::string& name) {
  WarnIgnored("check_kalvex_device", "ZENT_WITH_KALVEX");
  return false;
}

void ConfigBase::set_kalvex_model_cache_buffers(const std::string& key,
                                                const std::vector<char>& buffer) {
  WarnIgnored("set_kalvex_model_cache_buffers", "ZENT_WITH_KALVEX");
}

// ---------------------------------------------------------------------------
// MobileConfig. Each model setter decides alone where the model comes from.

void MobileConfig::set_model_from_file(const std::string& path) {
  // The source string holds a path here and container bytes in the buffer setters;
  // model_from_memory_ tells which, so the two must be set together. The two-buffer strings may
  // stay filled, but a non-empty source takes precedence in DizirPredictorImpl::Init.
  model_source_ = path;
  model_from_memory_ = false;
}

void MobileConfig::set_model_from_buffer(const std::string& buffer) {
  model_source_ = buffer;
  model_from_memory_ = true;
}

void MobileConfig::set_model_from_buffer(std::string&& buffer) {
  // Takes over the caller's string instead of copying a possibly large model; the argument's
  // content is unspecified afterwards.
  model_source_ = std::move(buffer);
  model_from_memory_ = true;
}

void MobileConfig::set_model_from_buffer(const char* data, size_t size) {
  CHECK(data != nullptr || size == 0) << "set_model_from_buffer: null data of " << size << " bytes";
  model_source_.assign(data == nullptr ? "" : data, size);
  model_from_memory_ = true;
}

void MobileConfig::set_model_buffer(const char* model_buffer, size_t model_buffer_size,
                                    const char* param_buffer, size_t param_buffer_size) {
  LOG(WARNING) << "warning: `set_model_buffer` will be abandened in release/v3.0.0, new method "
                  "`set_model_from_buffer(const std::string &x)` is recommended.";
  CHECK(model_buffer != nullptr || model_buffer_size == 0)
      << "set_model_buffer: null model buffer of " << model_buffer_size << " bytes";
  CHECK(param_buffer != nullptr || param_buffer_size == 0)
      << "set_model_buffer: null parameter buffer of " << param_buffer_size << " bytes";
  // Both buffers are copied. Clearing the source below is what steers DizirPredictorImpl::Init to
  // its two-buffer branch.
  legacy_model_buffer_.assign(model_buffer == nullptr ? "" : model_buffer, model_buffer_size);
  legacy_param_buffer_.assign(param_buffer == nullptr ? "" : param_buffer, param_buffer_size);
  // The two-buffer form replaces an earlier file or buffer.
  model_source_.clear();
  model_from_memory_ = true;
}

void MobileConfig::SetArmL3CacheSize(L3CacheSetMethod method, int absolute_val) {
  DeviceInfo& info = DeviceInfo::Global();
  info.SetL3CacheSetting(method, absolute_val);
  // The cache setting comes first because llc_size() is read after it to size the workspace. The
  // old storage is dropped, the tensor is resized to llc_size() one-byte elements, and
  // mutable_data requests the storage now rather than leaving it to a later user of the workspace.
  zent::TensorZent* workspace = DeviceInfo::workspace();
  workspace->clear();
  workspace->Resize({static_cast<int64_t>(info.llc_size())});
  workspace->mutable_data<int8_t>();
}

bool MobileConfig::check_fp16_valid() {
  // One matching core is enough: the loop returns at the first listed number, so a mix of listed
  // and unlisted cores also gives true. With no cores, or none listed, the answer is false.
  for (zent::ARMArch arch : DeviceInfo::Global().archs()) {
    switch (static_cast<int>(arch)) {
      case 1: case 2: case 55: case 75: case 76: case 77:
      case 78: case 79: case 80: case 81: case 82:
        return true;
      default:
        break;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// CxxModelBuffer and CxxConfig

CxxModelBuffer::CxxModelBuffer(const char* program, size_t program_size, const char* params,
                               size_t params_size)
    : program_(CheckedBytes(program, program_size, "program")),
      params_data_(CheckedBytes(params, params_size, "params")) {}

// Moves both strings in without a check; is_empty tells whether the program is empty.
CxxModelBuffer::CxxModelBuffer(std::string&& program, std::string&& params)
    : program_(std::move(program)), params_data_(std::move(params)) {}

const std::string& CxxModelBuffer::get_program() const {
  // An empty program is fatal here, so a caller unsure of it can ask is_empty first. Parameters
  // may be empty, and get_params returns them unchecked.
  CHECK(!program_.empty());
  return program_;
}

const std::string& CxxModelBuffer::get_params() const { return params_data_; }

bool CxxModelBuffer::is_empty() const { return program_.empty(); }

const CxxModelBuffer& CxxConfig::get_model_buffer() const {
  CHECK(model_buffer_) << "Cannot get an empty model buffer.";
  return *model_buffer_;
}

// Each vrx setter from here to set_vrx_sdnn_num logs a warning and leaves the configuration as it
// was.
void CxxConfig::set_vrx_workspace_l3_size_per_thread(int l3_size) {
  WarnIgnored("set_vrx_workspace_l3_size_per_thread", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_l3_cache_method(size_t l3_size, bool locked) {
  WarnIgnored("set_vrx_l3_cache_method", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_l3_cache_autotune(bool autotune) {
  WarnIgnored("set_vrx_l3_cache_autotune", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_dev_per_thread(int dev_id) {
  WarnIgnored("set_vrx_dev_per_thread", "ZENT_WITH_VRX");
}
void CxxConfig::enable_vrx_multi_stream() {
  WarnIgnored("enable_vrx_stream_per_thread", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_multi_encoder_precision(const std::string& precision) {
  WarnIgnored("set_vrx_multi_encoder_precision", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_multi_encoder_method(const std::string& precision, bool adaptive_seqlen) {
  WarnIgnored("set_vrx_multi_encoder_method", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_local_quant(bool local_quant) {
  WarnIgnored("set_vrx_local_quant", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_compute_precision(const std::string& precision) {
  WarnIgnored("vrx_compute_precision", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_conv_autotune(bool autotune, const std::string& autotune_file) {
  WarnIgnored("set_vrx_conv_autotune", "ZENT_WITH_VRX");
}
void CxxConfig::set_vrx_cluster_num(int num) { WarnIgnored("set_vrx_cluster_num", "ZENT_WITH_VRX"); }
void CxxConfig::set_vrx_sdnn_num(int num) { WarnIgnored("set_vrx_sdnn_num", "ZENT_WITH_VRX"); }

template <typename T>
void CxxConfig::set_preferred_inputs_for_warmup(int group_idx, int tensor_idx,
                                                const shape_t& shape, const lod_t& lod,
                                                T fill_value, const void* data) {
  LOG(WARNING) << "'set_preferred_inputs_for_warmup' is only for vrx now, please rebuild it "
                  "with ZENT_WITH_VRX=ON.";
}

// The member template is defined in this source, so each fill type has to be instantiated here for
// callers elsewhere to link. A further type needs its own line below, ahead of the #undef.
#define MORVIK_WARMUP_SETTER(T)                                                        \
  template MORVIK_API void CxxConfig::set_preferred_inputs_for_warmup<T>(              \
      int group_idx, int tensor_idx, const shape_t& shape, const lod_t& lod, T fill_value, \
      const void* data);
MORVIK_WARMUP_SETTER(float)
MORVIK_WARMUP_SETTER(double)
MORVIK_WARMUP_SETTER(int32_t)
MORVIK_WARMUP_SETTER(int64_t)
#undef MORVIK_WARMUP_SETTER

// ---------------------------------------------------------------------------
// MorvikPredictor: the operations of the full-featured predictor only.

std::vector<std::string> MorvikPredictor::GetParamNames() {
  // A predictor that does not override this, such as DizirPredictorImpl, ends up here, and the
  // same goes for the two functions below. The return merely completes the function.
  LOG(FATAL) << "The GetParamNames API is only supported by CxxConfig predictor.";
  return {};
}

std::unique_ptr<Tensor> MorvikPredictor::GetMutableTensor(const std::string& name) {
  LOG(FATAL) << "The GetMutableTensor API is only supported by CxxConfig predictor.";
  return nullptr;
}

void MorvikPredictor::SaveOptimizedModel(const std::string& model_dir, ZentModelType model_type,
                                         bool record_info) {
  LOG(FATAL) << "The SaveOptimizedModel API is only supported by CxxConfig predictor.";
}

// ---------------------------------------------------------------------------
// Back-end queries

bool IsOpenCLBackendValid(bool check_fp16_valid) {
  // The argument affects the log line only; the answer is false either way.
  LOG(INFO) << "need to check fp16 valid:" << check_fp16_valid;
  return false;
}

int GetOpenCLDeviceType() { return -1; }

}  // namespace zent_api_dranex
}  // namespace morvik

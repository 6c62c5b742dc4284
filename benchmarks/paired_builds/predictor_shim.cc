// Same folder: in an earlier revision's tree the include paths are that tree's.
#include "predictor_shim.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_api.h"

namespace {

namespace api = morvik::zent_api_dranex;

// The object behind the void* handle; it keeps the predictor alive between the C calls.
struct Shim {
  std::shared_ptr<api::MorvikPredictor> predictor;
};

}  // namespace

// The shim is allocated before the load is checked, so the null branch must delete it before
// returning. On success the handle carries the filled input, which morvik_shim_run does not write
// again.
extern "C" __attribute__((visibility("default"))) void* morvik_shim_create(
    const void* model, size_t model_size, int threads, const int64_t* shape, int rank,
    const float* input) {
  api::MobileConfig config(api::kPowerNoBind, threads);
  // The string takes its own copy of model_size bytes, so zero bytes inside the model do not cut
  // it short.
  config.set_model_from_buffer(std::string(static_cast<const char*>(model), model_size));
  auto* shim = new Shim{api::CreateMorvikPredictor(config)};
  if (shim->predictor == nullptr) {
    delete shim;
    return nullptr;
  }
  const std::vector<int64_t> dims(shape, shape + rank);
  int64_t count = 1;
  for (int64_t d : dims) count *= d;
  auto in = shim->predictor->GetInput(0);
  in->Resize(dims);
  // Resize comes first so that the buffer matches dims: {1, 3, 224, 224} gives 150528 floats,
  // 602112 bytes.
  std::memcpy(in->mutable_data<float>(), input, static_cast<size_t>(count) * sizeof(float));
  return shim;
}

extern "C" __attribute__((visibility("default"))) double morvik_shim_run(void* predictor) {
  // Only Run() lies between the two clock reads, and steady_clock does not jump when the system
  // time is set.
  const auto start = std::chrono::steady_clock::now();
  static_cast<Shim*>(predictor)->predictor->Run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

extern "C" __attribute__((visibility("default"))) uint64_t morvik_shim_output_hash(
    void* predictor) {
  auto& p = *static_cast<Shim*>(predictor)->predictor;
  // One running value spans all outputs, so their order and every bit count: 0.0 and -0.0 hash
  // differently.
  uint64_t hash = 1469598103934665603ull;
  // Every output in column order.
  const int outputs = static_cast<int>(p.GetOutputNames().size());
  for (int o = 0; o < outputs; ++o) {
    const auto out = p.GetOutput(o);
    int64_t count = 1;
    for (int64_t d : out->shape()) count *= d;
    const auto* bytes = reinterpret_cast<const unsigned char*>(out->data<float>());
    for (int64_t i = 0; i < count * static_cast<int64_t>(sizeof(float)); ++i) {
      hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
  }
  return hash;
}

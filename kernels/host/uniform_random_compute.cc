/*
 * Fills a tensor with random numbers mapped into the interval given by min and max. Run validates
 * dtype, picks a seed, builds a local engine and hands it to Fill, which draws once per element in
 * storage order. Since the engine does not outlive the call, a fixed non-zero seed starts the same
 * sequence at each run.
 */
#include "kernels/host/uniform_random_compute.h"

#include <cstdint>

#include "backends/host/math/random.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

namespace rnd = morvik::zent::host::math;

template <typename T>
void Fill(TensorZent* out, rnd::RandomEngine* engine, T lo, T hi) {
  T* o = out->mutable_data<T>();
  const int64_t n = out->numel();
  for (int64_t i = 0; i < n; ++i) o[i] = rnd::MapToInterval<T>((*engine)(), lo, hi);
}

}  // namespace

void UniformRandomCompute::Run() {
  auto& param = Param();
  if (param.dtype != 5 && param.dtype != 6) {
    LOG(INFO) << "Unsupported data type for uniform_random op:" << param.dtype;
    LOG(FATAL) << "uniform_random writes dtype 5 (float) or 6 (double), not " << param.dtype;
  }
  CHECK(param.Out != nullptr) << "uniform_random: Out is not bound";
  // Zero stands for "no seed given" and so cannot be asked for as a fixed seed. A negative seed
  // wraps modulo 2^32: -1 becomes 4294967295.
  const uint32_t seed =
      param.seed != 0 ? static_cast<uint32_t>(param.seed) : rnd::UrandomReader().Next();
  rnd::RandomEngine engine = rnd::SeededEngine(seed);
  if (param.dtype == 5) {
    Fill<float>(param.Out, &engine, param.min, param.max);
  } else {
    Fill<double>(param.Out, &engine, static_cast<double>(param.min),
                 static_cast<double>(param.max));
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(uniform_random_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType any = HostTensor();
  kernels::host::RegisterHostKernel<kernels::host::UniformRandomCompute>("uniform_random", "def",
                                                                         {any, any, any});
}

}  // namespace zent
}  // namespace morvik

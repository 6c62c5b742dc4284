/*
 * Picks one class index per row by using up a random draw against that row's probabilities.
 * PrepareForRun has to come before Run, because it creates the engine that Run draws from and
 * whose state carries over between runs.
 */
#include "kernels/host/sampling_id_compute.h"

#include <cstdint>

#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace rnd = morvik::zent::host::math;

template <typename T>
void SamplingIdCompute<T>::PrepareForRun() {
  int32_t seed = this->Param().seed;
  if (seed == 0) {
    rnd::UrandomReader reader;
    reader.Next();  // the first draw is discarded
    seed = static_cast<int32_t>(reader.Next());
  }
  engine_ = std::make_shared<rnd::RandomEngine>(rnd::SignExtended(seed));
}

template <typename T>
void SamplingIdCompute<T>::Run() {
  auto& param = this->Param();
  const TensorZent* x = param.x;
  CHECK(x != nullptr && param.out != nullptr) << "sampling_id: X or Out is not bound";
  CHECK_EQ(x->dims().size(), 2u) << "sampling_id: X must be [rows, classes]";
  CheckHolds<T>(x, "sampling_id X");
  const int64_t rows = x->dims()[0];
  const int64_t width = x->dims()[1];
  int64_t* out = param.out->template mutable_data<int64_t>();
  CHECK_EQ(param.out->numel(), rows) << "sampling_id: Out must hold one id per row";
  // Restarting makes each run with the same input give the same ids. With seed 0 the sequence
  // simply continues.
  if (param.seed != 0) engine_->seed(rnd::SignExtended(param.seed));
  const T* p = x->data<T>();
  for (int64_t i = 0; i < rows; ++i) {
    T r = rnd::MapToInterval<T>((*engine_)(), param.min, param.max);
    // Used when the row sums to no more than r, for example through rounding.
    int64_t id = width - 1;
    for (int64_t j = 0; j < width; ++j) {
      // For probabilities 0.2, 0.5, 0.3 and r = 0.6, the remainder goes 0.4, then -0.1, so the id
      // is 1.
      r = r - p[i * width + j];
      if (r < 0) {
        id = j;
        break;
      }
    }
    out[i] = id;
  }
}

template class SamplingIdCompute<float>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sampling_id_compute) {
  using kernels::host::HostTensor;
  kernels::host::RegisterHostKernel<kernels::host::SamplingIdCompute<float>>(
      "sampling_id", "float32",
      {HostTensor(PrecisionType::kFloat), HostTensor(PrecisionType::kInt64)});
}

}  // namespace zent
}  // namespace morvik

/*
 * Fills Out with normally distributed floats of a given mean and deviation. Run resolves the
 * shape, resizes Out, requests its buffer, and then draws the samples in storage order from one
 * engine. The resize has to come first, because the buffer and the element count both depend on
 * it.
 */
#include "kernels/host/gaussian_random_compute.h"

#include <cstdint>
#include <vector>

#include "backends/host/math/random.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

namespace rnd = morvik::zent::host::math;

// The output shape from the first source that has one; extents below 0 are
// fatal (the element count is checked when Out is resized).
std::vector<int64_t> OutShape(const operators::GaussRandomParam& param) {
  // A bound ShapeTensor wins over the tensor list, and a non-empty list wins over the attribute.
  // An extent of 0 is accepted and leaves nothing to draw.
  std::vector<int64_t> shape;
  if (param.ShapeTensor != nullptr) {
    shape = operators::ReadAllInt64Values(param.ShapeTensor, "gaussian_random ShapeTensor");
  } else if (!param.ShapeTensorList.empty()) {
    for (const TensorZent* t : param.ShapeTensorList) {
      shape.push_back(operators::ReadFirstInt64(t, "gaussian_random ShapeTensorList"));
    }
  } else {
    shape = param.shape;
  }
  for (int64_t extent : shape) {
    CHECK_GE(extent, 0) << "gaussian_random: the output shape has a negative extent";
  }
  return shape;
}

// Seed 0 means unseeded: a new seed is requested on each call. Another value is used as the fixed
// seed.
rnd::RandomEngine Engine(int32_t seed_attr) {
  uint64_t seed = rnd::ZeroExtended(seed_attr);
  if (seed != 0) {
    VLOG(4) << "Use default random engine with fixed random seed = " << seed;
  } else {
    seed = rnd::Urandom53BitSeed();
    VLOG(4) << "Use default random engine with random seed = " << seed;
  }
  return rnd::SeededEngine(seed);
}

}  // namespace

void GaussRandomCompute::Run() {
  auto& param = Param();
  CHECK(param.Out != nullptr) << "gaussian_random: Out is not bound";
  param.Out->Resize(OutShape(param));
  float* o = param.Out->mutable_data<float>();
  const int64_t n = param.Out->numel();
  // Engine and sampler must outlive the loop; rebuilding them per element from a fixed seed would
  // repeat one value.
  rnd::RandomEngine engine = Engine(param.seed);
  rnd::PolarNormal normal;
  // With std 2 and mean 10, a draw of -0.5 is stored as 9.
  for (int64_t i = 0; i < n; ++i) o[i] = normal.Next(&engine) * param.std + param.mean;
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(gaussian_random_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::GaussRandomCompute>("gaussian_random", "def",
                                                                       {i32, i32, f32});
}

}  // namespace zent
}  // namespace morvik

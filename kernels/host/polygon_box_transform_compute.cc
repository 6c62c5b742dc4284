#include "kernels/host/polygon_box_transform_compute.h"

#include <cstdint>

#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void PolygonBoxTransformCompute<T>::Run() {
  operators::PolygonBoxTransformParam& p = this->Param();
  const DDim& dims = p.input->dims();
  CHECK_EQ(dims.size(), 4u) << "polygon_box_transform only support 4-D input.";
  CHECK(p.output->dims() == dims) << "polygon_box_transform: Output must have the dims of Input";
  CheckHolds<T>(p.input, "Input");
  const int64_t planes = dims[0] * dims[1], h = dims[2], w = dims[3];
  const T* in = p.input->template data<T>();
  T* out = p.output->template mutable_data<T>();
  for (int64_t m = 0; m < planes; ++m) {
    for (int64_t r = 0; r < h; ++r) {
      for (int64_t c = 0; c < w; ++c) {
        const int64_t k = (m * h + r) * w + c;
        out[k] = static_cast<T>(4 * (m % 2 == 0 ? c : r)) - in[k];
      }
    }
  }
}

template class PolygonBoxTransformCompute<float>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(polygon_box_transform_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::PolygonBoxTransformCompute<float>>(
      "polygon_box_transform", "def", {f, f});
}

}  // namespace zent
}  // namespace morvik

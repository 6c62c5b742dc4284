#include "kernels/host/prior_box_compute.h"

#include "backends/host/math/prior_box.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, TargetType TType, PrecisionType PType>
void PriorBoxCompute<T, TType, PType>::ReInitWhenNeeded() {
  operators::PriorBoxParam& p = this->Param();
  const std::vector<int64_t> input_dims = p.input->dims().Vectorize();
  const std::vector<int64_t> image_dims = p.image->dims().Vectorize();
  if (input_dims == input_dims_ && image_dims == image_dims_) return;
  std::vector<float> ratios;
  zent::host::math::BuildAspectRatioList(p.aspect_ratios, p.flip, &ratios);
  const int prior_num = static_cast<int>(ratios.size() * p.min_sizes.size() + p.max_sizes.size());
  zent::host::math::DensityPriorBox(p.input, p.image, &boxes_, &variances_, p.min_sizes, {}, {}, {},
                                    p.step_w, p.step_h, p.offset, p.max_sizes, ratios,
                                    p.variance_values, p.img_w, p.img_h, prior_num, p.flip, p.clip,
                                    p.order, p.min_max_aspect_ratios_order);
  input_dims_ = input_dims;
  image_dims_ = image_dims;
}

template <typename T, TargetType TType, PrecisionType PType>
void PriorBoxCompute<T, TType, PType>::Run() {
  operators::PriorBoxParam& p = this->Param();
  p.boxes->CopyDataFrom(boxes_);
  p.variances->CopyDataFrom(variances_);
}

template class PriorBoxCompute<float, TargetType::kHost, PrecisionType::kFloat>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(prior_box_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType t = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<
      kernels::host::PriorBoxCompute<float, TargetType::kHost, PrecisionType::kFloat>>(
      "prior_box", "def", {t, t, t, t});
}

}  // namespace zent
}  // namespace morvik

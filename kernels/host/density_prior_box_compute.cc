#include "kernels/host/density_prior_box_compute.h"

#include <vector>

#include "backends/host/math/prior_box.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// The routine writes, per cell, exactly the boxes counted here: in density
// mode the aspect ratios as given, in prior-box mode their expanded list.
void DensityPriorBoxCompute::Run() {
  operators::DensityPriorBoxParam& p = Param();
  const bool density_mode = !p.fixed_sizes.empty();
  std::vector<float> ratios = p.aspect_ratios;
  if (!density_mode) zent::host::math::BuildAspectRatioList(p.aspect_ratios, p.flip, &ratios);
  const int prior_num = zent::host::math::DensityPriorBoxCount(
      p.min_sizes, p.max_sizes, ratios, p.fixed_sizes, p.fixed_ratios, p.density_sizes);
  zent::host::math::DensityPriorBox(p.input, p.image, p.boxes, p.variances, p.min_sizes,
                                    p.fixed_sizes, p.fixed_ratios, p.density_sizes, p.step_w,
                                    p.step_h, p.offset, p.max_sizes, ratios, p.variance_values,
                                    p.img_w, p.img_h, prior_num, p.flip, p.clip, p.order, false);
  if (p.flatten_to_2d) {
    const DDim& dims = p.boxes->dims();
    const int64_t k = dims.count(0, static_cast<int>(dims.size()) - 1);
    p.boxes->Resize({k, 4});
    p.variances->Resize({k, 4});
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(density_prior_box_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType t = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::DensityPriorBoxCompute>("density_prior_box",
                                                                           "def", {t, t, t, t});
}

}  // namespace zent
}  // namespace morvik

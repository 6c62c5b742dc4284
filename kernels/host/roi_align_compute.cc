/*
 * Pools each region of interest out of the feature map of the image it belongs to. Run checks the
 * shapes and fills the geometry shared by all regions, RoiImages works out the image index of each
 * region, and RoiAlignOne then writes one output block per region. The region count, and the image
 * count taken from RoisNum or the LoD, must match the tensors exactly before anything is pooled.
 */
#include "kernels/host/roi_align_compute.h"

#include <algorithm>
#include <vector>

#include "backends/host/math/roi_align.h"
#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// The image of every ROI: counts per image in RoisNum, or the last LoD level
// of ROIs.
std::vector<int64_t> RoiImages(const operators::RoiAlignParam& p, int64_t batch_size,
                               int64_t rois_num) {
  std::vector<int64_t> image(static_cast<size_t>(rois_num), 0);
  if (p.RoisNum != nullptr) {
    const std::vector<int64_t> counts = operators::ReadAllInt64Values(p.RoisNum, "RoisNum");
    int64_t sum_roi_num = 0;
    for (int64_t count : counts) {
      CHECK_GE(count, 0) << "RoisNum holds a negative count";
      // Capped past rois_num, so that the sum cannot overflow.
      sum_roi_num = std::min(sum_roi_num + std::min(count, rois_num + 1), rois_num + 1);
    }
    // Any excess shows up as rois_num + 1: for 5 ROIs, counts of 3 and 4 are capped to 6 and fail
    // here. This must hold before the fills below, which would otherwise write past the end of
    // image.
    CHECK_EQ(sum_roi_num, rois_num);
    const int64_t rois_batch_size = static_cast<int64_t>(counts.size());
    CHECK_EQ(rois_batch_size, batch_size);
    // Counts of {2, 0, 1} give {0, 0, 2}; an image without ROIs is simply skipped over.
    int64_t start = 0;
    for (int64_t n = 0; n < rois_batch_size; ++n) {
      std::fill_n(image.begin() + start, counts[n], n);
      start += counts[n];
    }
    return image;
  }
  const LoD& lod = p.ROIs->lod();
  // Without RoisNum the LoD is the only source of the mapping, so it is required even for a batch
  // of one.
  CHECK_EQ(lod.empty(), false);
  CheckLoD(lod, rois_num, LoDRows::kAtMost, "ROIs");
  const std::vector<uint64_t>& offsets = lod.back();
  const int64_t rois_batch_size = static_cast<int64_t>(offsets.size()) - 1;
  CHECK_EQ(rois_batch_size, batch_size);
  const int64_t rois_num_with_lod = static_cast<int64_t>(offsets[rois_batch_size]);
  // CheckLoD was asked for kAtMost, so equality is demanded separately; otherwise trailing ROIs
  // would silently stay on image 0.
  CHECK_EQ(rois_num, rois_num_with_lod);
  for (int64_t n = 0; n < rois_batch_size; ++n) {
    // Offsets of {0, 2, 3} give {0, 0, 1}.
    std::fill(image.begin() + offsets[n], image.begin() + offsets[n + 1], n);
  }
  return image;
}

}  // namespace

void RoiAlignCompute::Run() {
  operators::RoiAlignParam& p = Param();
  const DDim& x = p.X->dims();
  const DDim& rois = p.ROIs->dims();
  CHECK(x.size() == 4 && rois.size() == 2 && rois[1] == 4)
      << "roi_align: X " << x << " must be NCHW and ROIs " << rois << " [R, 4]";
  const int64_t batch_size = x[0], rois_num = rois[0];
  zent::host::math::RoiAlignGeometry g;
  g.channels = x[1];
  g.height = x[2];
  g.width = x[3];
  g.pooled_height = p.pooled_height;
  g.pooled_width = p.pooled_width;
  g.spatial_scale = p.spatial_scale;
  g.sampling_ratio = p.sampling_ratio;
  g.aligned = p.aligned;
  // Out must already have its final shape; it is checked here and not resized.
  const DDim want({rois_num, g.channels, p.pooled_height, p.pooled_width});
  CHECK(p.Out->dims() == want) << "roi_align: Out " << p.Out->dims() << " must be " << want;
  CheckHolds<float>(p.X, "X");
  CheckHolds<float>(p.ROIs, "ROIs");
  // Each entry is below batch_size, because RoiImages insists on one count or LoD range per image.
  // That keeps the pointer into X below within its data.
  const std::vector<int64_t> image = RoiImages(p, batch_size, rois_num);

  float* out = p.Out->mutable_data<float>();
  const float* data = p.X->data<float>();
  const int64_t image_size = g.channels * g.height * g.width;
  const int64_t out_size = g.channels * p.pooled_height * p.pooled_width;
  // Declared outside the loop so that its storage can be reused from one ROI to the next.
  std::vector<zent::host::math::BilinearSample> table;
  for (int64_t n = 0; n < rois_num; ++n) {
    zent::host::math::RoiAlignOne(g, p.ROIs->data<float>() + n * 4,
                                  data + image[n] * image_size, out + n * out_size, &table);
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(roi_align_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::RoiAlignCompute>("roi_align", "def",
                                                                    {f, f, i32, f});
}

}  // namespace zent
}  // namespace morvik

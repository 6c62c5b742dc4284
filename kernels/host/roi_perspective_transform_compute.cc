/*
 * Warps quadrilateral regions of a feature map onto a fixed output grid. For each region Run
 * scales the four corners, builds the matrix, and maps every grid cell to a source point together
 * with a flag saying whether that point is usable. Only then does it go through the channels,
 * reusing the points and flags. The matrix and mask are outputs, but the matrix is also read back
 * while mapping the cells, so it has to be written first.
 */
#include "kernels/host/roi_perspective_transform_compute.h"

#include <algorithm>
#include <vector>

#include "backends/host/math/roi_perspective.h"
#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void RoiPerspectiveTransformCompute<T>::Run() {
  operators::RoiPerspectiveTransformParam& p = this->Param();
  const DDim& xd = p.x->dims();
  const DDim& rd = p.rois->dims();
  CHECK(xd.size() == 4 && rd.size() == 2 && rd[1] == 8)
      << "roi_perspective_transform: X " << xd << " must be NCHW and ROIs " << rd << " [R, 8]";
  const int64_t images = xd[0], channels = xd[1], height = xd[2], width = xd[3];
  const int64_t rois = rd[0];
  const int32_t th = p.transformed_height, tw = p.transformed_width;
  CHECK(th > 0 && tw > 0) << "roi_perspective_transform: the output grid must not be empty";
  const DDim out_dims({rois, channels, th, tw});
  CHECK(p.out->dims() == out_dims && p.mask->dims() == DDim({rois, 1, th, tw}) &&
        p.transfor_matrix->dims() == DDim({rois, 9}))
      << "roi_perspective_transform: outputs must be shaped by the operator";
  CheckHolds<T>(p.x, "X");
  CheckHolds<T>(p.rois, "ROIs");
  // The image of every region: the LoD's, else image 0.
  std::vector<int64_t> image(static_cast<size_t>(rois), 0);
  const LoD& lod = p.rois->lod();
  if (!lod.empty()) {
    CheckLoD(lod, rois, LoDRows::kExact, "ROIs");
    const std::vector<uint64_t>& offsets = lod.back();
    // Fewer LoD ranges than images is accepted; more would make image[n] point past the end of X.
    CHECK_LE(static_cast<int64_t>(offsets.size()) - 1, images)
        << "roi_perspective_transform: the LoD of ROIs names more images than X holds";
    for (size_t j = 0; j + 1 < offsets.size(); ++j) {
      std::fill(image.begin() + offsets[j], image.begin() + offsets[j + 1], static_cast<int64_t>(j));
    }
  } else {
    // With no LoD every region reads image 0, so X must hold at least one image unless there are
    // no regions.
    CHECK(rois == 0 || images > 0) << "roi_perspective_transform: ROIs without an image";
  }
  int32_t* mask = p.mask->template mutable_data<int32_t>();
  T* out = p.out->template mutable_data<T>();
  T* matrix = p.transfor_matrix->template mutable_data<T>();
  // This output and out2in_weight are optional. They are resized here, unlike the three outputs
  // above, whose dims must already be right.
  if (p.out2in_idx != nullptr) {
    p.out2in_idx->Resize(out_dims);
    std::fill_n(p.out2in_idx->template mutable_data<int32_t>(), p.out2in_idx->numel(), 0);
  }
  if (p.out2in_weight != nullptr) {
    p.out2in_weight->Resize(out_dims);
    std::fill_n(p.out2in_weight->template mutable_data<T>(), p.out2in_weight->numel(), T(0));
  }
  const T* x = p.x->template data<T>();
  // The cast widens th before the product, which could otherwise overflow 32 bits.
  const int64_t plane = height * width, cells = static_cast<int64_t>(th) * tw;
  for (int64_t n = 0; n < rois; ++n) {
    const T* roi = p.rois->template data<T>() + n * 8;
    float xs[4], ys[4];
    for (int k = 0; k < 4; ++k) {
      // A region is four x, y pairs. With a spatial_scale of 0.25, the corner (40, 80) becomes
      // (10, 20) on the feature map.
      xs[k] = roi[2 * k] * p.spatial_scale;
      ys[k] = roi[2 * k + 1] * p.spatial_scale;
    }
    // A plain float pointer, so the template can be instantiated only with T = float.
    float* m = matrix + n * 9;
    zent::host::math::PerspectiveMatrix(xs, ys, th, tw, m);
    // Where each cell samples, computed once for the channels.
    std::vector<float> px(cells), py(cells);
    std::vector<char> inside(cells);
    for (int32_t v = 0; v < th; ++v) {
      for (int32_t u = 0; u < tw; ++u) {
        const int64_t cell = static_cast<int64_t>(v) * tw + u;
        zent::host::math::PerspectivePoint(m, u, v, &px[cell], &py[cell]);
        // Needs px and py from the call above. Both tests must pass: a point may lie in the
        // quadrilateral and still be off the map.
        inside[cell] = zent::host::math::InQuad(px[cell], py[cell], xs, ys) &&
                       zent::host::math::InSampleRange(px[cell], py[cell], height, width);
        // The mask has one channel, so it is written once per region and not in the channel loop.
        mask[n * cells + cell] = inside[cell] ? 1 : 0;
      }
    }
    for (int64_t c = 0; c < channels; ++c) {
      // Planes are counted across images: with 3 channels, channel 2 of image 1 is plane 5.
      const T* src = x + (image[n] * channels + c) * plane;
      T* dst = out + (n * channels + c) * cells;
      for (int64_t cell = 0; cell < cells; ++cell) {
        // Cells outside get an explicit 0, so the whole of out is written, and the sampler sees
        // only points that passed the range test.
        dst[cell] = inside[cell]
                        ? zent::host::math::PerspectiveSample(src, height, width, px[cell], py[cell])
                        : T(0);
      }
    }
  }
}

// Pairs with the extern template declaration in the header; another element type would need both.
template class RoiPerspectiveTransformCompute<float>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(roi_perspective_transform_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::RoiPerspectiveTransformCompute<float>>(
      "roi_perspective_transform", "def", {f, f, f, i32, f, i32, f});
}

}  // namespace zent
}  // namespace morvik

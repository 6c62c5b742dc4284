/*
 * Limits box coordinates to the image they belong to. Run validates the shapes, derives row
 * offsets per image from the LoD or takes the whole input as one image, zeroes the output and then
 * has ClipBoxesToImage write each image's range with the bounds from its own ImInfo row.
 */
#include "kernels/host/box_clip_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// `count` coordinates (x1, y1, x2, y2 repeating) clipped to one image.
void ClipBoxesToImage(const float* im_info, const float* in, float* out, int64_t count) {
  // A row {600, 800, 2} gives x_max = 800 / 2 - 1 = 399 and y_max = 600 / 2 - 1 = 299.
  const float x_max = std::round(im_info[1] / im_info[2]) - 1.f;
  const float y_max = std::round(im_info[0] / im_info[2]) - 1.f;
  for (int64_t k = 0; k < count; ++k) {
    // The parity of k tells x from y because a range starts at a whole row, and a row holds a
    // multiple of four values.
    const float bound = k % 2 == 0 ? x_max : y_max;
    // The lower limit is applied last, so a negative bound gives 0.
    out[k] = std::max(std::min(in[k], bound), 0.f);
  }
}

}  // namespace

void BoxClipCompute::Run() {
  operators::BoxClipParam& p = Param();
  const DDim& dims = p.Input->dims();
  CHECK_GE(dims.size(), 1u) << "box_clip: Input has no extents";
  CHECK_EQ(dims[dims.size() - 1], 4) << "box_clip: boxes have four coordinates";
  const DDim& info_dims = p.ImInfo->dims();
  CHECK(info_dims.size() == 2 && info_dims[1] == 3) << "box_clip: ImInfo " << info_dims
                                                    << " must be [N, 3]";
  const LoD& lod = p.Input->lod();
  if (lod.size() > 1) LOG(FATAL) << "Only support 0 and 1 level of LoD.";
  CheckHolds<float>(p.Input, "Input");
  CheckHolds<float>(p.ImInfo, "ImInfo");
  const int64_t rows = dims[0];
  // The values in one row, which turn row offsets into element offsets; zero rows are handled
  // apart to avoid dividing by zero.
  const int64_t row_size = rows > 0 ? p.Input->numel() / rows : 0;
  std::vector<uint64_t> offsets = {0, static_cast<uint64_t>(rows)};
  if (!lod.empty()) {
    CheckLoD(lod, rows, LoDRows::kAtMost, "Input");
    offsets = lod.back();
  }
  const int64_t images = static_cast<int64_t>(offsets.size()) - 1;
  CHECK_GE(info_dims[0], images) << "box_clip: ImInfo holds " << info_dims[0] << " rows for "
                                 << images << " images";

  CHECK(p.Output->dims() == dims) << "box_clip: Output must have the dims of Input";
  float* out = p.Output->mutable_data<float>();
  // Rows past the last offset are not visited below and keep this zero. The fill comes before the
  // input is read, so Output needs storage of its own.
  std::fill(out, out + p.Output->numel(), 0.f);
  const float* in = p.Input->data<float>();
  const float* info = p.ImInfo->data<float>();
  for (int64_t i = 0; i < images; ++i) {
    const int64_t begin = static_cast<int64_t>(offsets[i]) * row_size;
    const int64_t end = static_cast<int64_t>(offsets[i + 1]) * row_size;
    if (end == begin) continue;
    ClipBoxesToImage(info + i * 3, in + begin, out + begin, end - begin);
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(box_clip_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::BoxClipCompute>("box_clip", "def", {f, f, f});
}

}  // namespace zent
}  // namespace morvik

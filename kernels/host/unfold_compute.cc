/*
 * Rearranges the sliding windows of a 4-D image tensor into columns, so that an output column
 * gathers the elements covered at one window position. Run checks the shapes, derives the output
 * extents from padding, stride and dilation, then works backwards: for each output element it
 * computes which input pixel it comes from. Y is not resized here and must arrive with the
 * matching dims. The registrations at the end bind the one template to four element types under
 * separate aliases.
 */
#include "kernels/host/unfold_compute.h"

#include <cstdint>

#include "kernels/operand_checks.h"
#include "operators/unfold_extent.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void UnfoldCompute<T, P>::Run() {
  auto& param = this->Param();
  const TensorZent* x = param.X;
  CheckHolds<T>(x, "unfold X");
  CHECK_EQ(x->dims().size(), 4u) << "unfold: X must be [N, C, H, W]";
  CHECK(param.kernel_sizes.size() == 2 && param.strides.size() == 2 && param.paddings.size() == 4 &&
        param.dilations.size() == 2)
      << "unfold: two kernel sizes, strides and dilations and four paddings";
  const int64_t n = x->dims()[0];
  const int64_t c = x->dims()[1];
  const int64_t h = x->dims()[2];
  const int64_t w = x->dims()[3];
  const int64_t kh = param.kernel_sizes[0];
  const int64_t kw = param.kernel_sizes[1];
  const int64_t sh = param.strides[0];
  const int64_t sw = param.strides[1];
  // Paddings run top, left, bottom, right: entries 0 and 2 go with the height, 1 and 3 with the
  // width.
  const int64_t top = param.paddings[0];
  const int64_t left = param.paddings[1];
  const int64_t dh = param.dilations[0];
  const int64_t dw = param.dilations[1];
  const int64_t out_h = operators::UnfoldOutputExtent(h, top, param.paddings[2], kh, sh, dh);
  const int64_t out_w = operators::UnfoldOutputExtent(w, left, param.paddings[3], kw, sw, dw);
  CHECK(param.Y->dims() == DDim({n, c * kh * kw, out_h * out_w}))
      << "unfold: Y " << param.Y->dims() << " does not match X " << x->dims();
  T* out = param.Y->template mutable_data<T>();
  const T* in = x->data<T>();
  const int64_t rows = c * kh * kw;
  for (int64_t img = 0; img < n; ++img) {
    const T* im = in + img * c * h * w;
    T* col = out + img * rows * out_h * out_w;
    for (int64_t r = 0; r < rows; ++r) {
      // Splits the row number into channel and window tap. With kh = 2 and kw = 3, row 10 gives
      // w_off 1, h_off (10 / 3) % 2 = 1 and channel 10 / 6 = 1.
      const int64_t w_off = r % kw;
      const int64_t h_off = (r / kw) % kh;
      const int64_t c_im = r / (kh * kw);
      for (int64_t oh = 0; oh < out_h; ++oh) {
        // Negative, or h and above, when the tap lies in the padding: with sh = 2, top = 1 and
        // h_off = 0, oh = 0 gives -1 and oh = 1 gives 1.
        const int64_t im_row = oh * sh - top + h_off * dh;
        for (int64_t ow = 0; ow < out_w; ++ow) {
          const int64_t im_col = ow * sw - left + w_off * dw;
          // Tested before the read, since the flat index below is valid only for coordinates
          // inside the image.
          const bool inside = im_row >= 0 && im_row < h && im_col >= 0 && im_col < w;
          col[(r * out_h + oh) * out_w + ow] = inside ? im[(c_im * h + im_row) * w + im_col] : T(0);
        }
      }
    }
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(unfold_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::UnfoldCompute;
  auto t = [](PrecisionType p) { return HostTensor(p, DataLayoutType::kNCHW); };
  RegisterHostKernel<UnfoldCompute<float, PrecisionType::kFloat>>(
      "unfold", "def", {t(PrecisionType::kFloat), t(PrecisionType::kFloat)});
  RegisterHostKernel<UnfoldCompute<int32_t, PrecisionType::kFloat>>(
      "unfold", "def_int32", {t(PrecisionType::kInt32), t(PrecisionType::kInt32)});
  RegisterHostKernel<UnfoldCompute<int64_t, PrecisionType::kFloat>>(
      "unfold", "def_int64", {t(PrecisionType::kInt64), t(PrecisionType::kInt64)});
  RegisterHostKernel<UnfoldCompute<int8_t, PrecisionType::kInt8>>(
      "unfold", "def_int8", {t(PrecisionType::kInt8), t(PrecisionType::kInt8)});
}

}  // namespace zent
}  // namespace morvik

/*
 * Unfolds images into rows of window values. Run validates the attributes, works out how many
 * window positions each image has, and sums them into row offsets. Out is sized once from the last
 * offset, then Im2SequenceIm2Col fills each image's block. The same offsets place the blocks and
 * become Out's LoD, so the two cannot disagree.
 */
#include "kernels/host/im2sequence_compute.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "kernels/operand_checks.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// a * b of non-negative extents; fatal when it leaves int64.
int64_t Product(int64_t a, int64_t b, const char* what) {
  // Tested by division because multiplying first would already be undefined signed overflow; the a
  // == 0 case is taken first to avoid dividing by zero.
  CHECK(a == 0 || b <= std::numeric_limits<int64_t>::max() / a)
      << "im2sequence: " << what << " " << a << " x " << b << " overflows";
  return a * b;
}

}  // namespace

// Walks one output column at a time, so the place within the window is worked out once and then
// applied to every position. The caller's dst must have room for out_h * out_w * width floats.
void Im2SequenceIm2Col(const float* im, int64_t c, int64_t h, int64_t w,
                       const Im2SequenceWindow& win, int64_t out_h, int64_t out_w, float* dst) {
  if (out_h == 0 || out_w == 0) return;
  const int64_t width = c * win.kh * win.kw;
  for (int64_t col = 0; col < width; ++col) {
    // A column index splits into channel, window row and window column. With kh = 2 and kw = 3,
    // col = 10 gives w_off = 1, h_off = 3 % 2 = 1 and c_im = 10 / 6 = 1.
    const int64_t w_off = col % win.kw;
    const int64_t h_off = (col / win.kw) % win.kh;
    const int64_t c_im = col / (win.kh * win.kw);
    const float* plane = im + c_im * h * w;
    for (int64_t oh = 0; oh < out_h; ++oh) {
      // Negative inside the top padding: with pad_top = 1, the first window's first row is -1 and
      // yields zeros.
      const int64_t im_row = oh * win.stride_h - win.pad_top + h_off;
      for (int64_t ow = 0; ow < out_w; ++ow) {
        const int64_t im_col = ow * win.stride_w - win.pad_left + w_off;
        // The bounds are the stored extents of X, not the real size from Y, so a window reaching
        // past the real size still reads the values stored there.
        const bool inside = im_row >= 0 && im_row < h && im_col >= 0 && im_col < w;
        dst[(oh * out_w + ow) * width + col] = inside ? plane[im_row * w + im_col] : 0.f;
      }
    }
  }
}

void Im2SequenceCompute::Run() {
  operators::Im2SequenceParam& p = Param();
  const TensorZent* x = p.X;
  CHECK_EQ(x->dims().size(), 4u) << "im2sequence: X " << x->dims() << " must be [N, C, H, W]";
  CHECK(p.kernels.size() >= 2 && p.strides.size() >= 2 && p.paddings.size() >= 4)
      << "im2sequence: kernels, strides and paddings need 2, 2 and 4 values";
  CHECK(p.kernels[0] > 0 && p.kernels[1] > 0) << "im2sequence: kernels must be positive";
  CHECK(p.strides[0] > 0 && p.strides[1] > 0) << "im2sequence: strides must be positive";
  CheckHolds<float>(x, "im2sequence X");
  const int64_t n = x->dims()[0];
  const int64_t c = x->dims()[1];
  const int64_t h = x->dims()[2];
  const int64_t w = x->dims()[3];
  // Only the leading paddings, top and left, shift the windows; paddings[1] and paddings[3] enter
  // solely through the step counts.
  const Im2SequenceWindow win{p.kernels[0], p.kernels[1],  p.strides[0],
                              p.strides[1], p.paddings[0], p.paddings[2]};
  const int64_t width = Product(c, Product(win.kh, win.kw, "window"), "row width");

  std::vector<int64_t> out_h(static_cast<size_t>(n)), out_w(static_cast<size_t>(n));
  if (p.Y == nullptr) {
    // Without Y all images share the extents of X and so get the same number of positions.
    std::fill(out_h.begin(), out_h.end(),
              operators::Im2SequenceSteps(h, p.paddings[0], p.paddings[1], win.kh, win.stride_h));
    std::fill(out_w.begin(), out_w.end(),
              operators::Im2SequenceSteps(w, p.paddings[2], p.paddings[3], win.kw, win.stride_w));
  } else {
    CHECK(p.out_stride.size() >= 2 && p.out_stride[0] > 0 && p.out_stride[1] > 0)
        << "im2sequence: out_stride needs 2 positive values";
    CheckHolds<float>(p.Y, "im2sequence Y");
    CHECK_EQ(p.Y->numel(), n * 2) << "im2sequence: Y " << p.Y->dims()
                                  << " must hold a height and a width per image";
    const float* y = p.Y->data<float>();
    for (int64_t i = 0; i < n; ++i) {
      // Rounds up after conversion to an integer: a height of 33 with out_stride 4 gives (33 + 3)
      // / 4 = 9. The int64 widening keeps the added stride from overflowing int32.
      const int64_t real_h =
          (int64_t{arm_semantics::CvtTruncS32(y[2 * i])} + p.out_stride[0] - 1) / p.out_stride[0];
      const int64_t real_w =
          (int64_t{arm_semantics::CvtTruncS32(y[2 * i + 1])} + p.out_stride[1] - 1) /
          p.out_stride[1];
      CHECK(real_h <= h && real_w <= w) << "im2sequence: Y gives image " << i << " the size "
                                        << real_h << " x " << real_w << ", past X " << x->dims();
      out_h[i] =
          operators::Im2SequenceSteps(real_h, p.paddings[0], p.paddings[1], win.kh, win.stride_h);
      out_w[i] =
          operators::Im2SequenceSteps(real_w, p.paddings[2], p.paddings[3], win.kw, win.stride_w);
      // An image with no position along one axis gets an empty LoD segment.
      if (out_h[i] == 0 || out_w[i] == 0) out_h[i] = out_w[i] = 0;
    }
  }
  std::vector<uint64_t> offsets = {0};
  for (int64_t i = 0; i < n; ++i) {
    const int64_t rows = Product(out_h[i], out_w[i], "window positions");
    const int64_t total = static_cast<int64_t>(offsets.back());
    // Compares with the room left instead of testing the sum, so the addition below cannot
    // overflow.
    CHECK_LE(rows, std::numeric_limits<int64_t>::max() - total) << "im2sequence: rows overflow";
    offsets.push_back(static_cast<uint64_t>(total + rows));
  }
  const int64_t total = static_cast<int64_t>(offsets.back());
  // Called only for its overflow check; the result is dropped, and the check has to come before
  // Out is sized.
  Product(total, width, "Out");
  p.Out->Resize({total, width});
  float* out = p.Out->mutable_data<float>();
  std::fill(out, out + p.Out->numel(), 0.f);
  const float* src = x->data<float>();
  const int64_t image = c * h * w;
  for (int64_t i = 0; i < n; ++i) {
    // Offsets count rows, so the start of an image's block in floats is its offset times width.
    Im2SequenceIm2Col(src + i * image, c, h, w, win, out_h[i], out_w[i],
                      out + static_cast<int64_t>(offsets[i]) * width);
  }
  p.Out->set_lod({offsets});
}

MORVIK_REGISTER_KERNELS(im2sequence_compute) {
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<Im2SequenceCompute>("im2sequence", "def", {f, f, f});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

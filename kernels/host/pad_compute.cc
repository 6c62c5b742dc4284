/*
 * Holds two independent kernels. Pad2dCompute maps every output position back to a source index
 * with Pad2dSource and copies or fills it itself, resizing Out on the way. Pad3dCompute translates
 * its param into members, validates them and leaves the filling to the pad3d functions of the math
 * backend, with Out already in its final shape. In both, the checks come before the data is
 * touched, because the copying code has no bounds tests of its own.
 */
#include "kernels/host/pad_compute.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "backends/host/math/expand.h"
#include "backends/host/math/pad3d.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

enum class Pad2dMode { kConstant, kReflect, kEdge };

// The source index of padded index `o` (pad `p` before) on an axis of
// extent `e`; -1 for a constant-mode position outside the input.
inline int64_t Pad2dSource(Pad2dMode mode, int64_t o, int64_t p, int64_t e) {
  const int64_t v = o - p;
  switch (mode) {
    case Pad2dMode::kReflect: {
      const int64_t a = std::abs(v);
      return std::min(a, 2 * e - 2 - a);
    }
    case Pad2dMode::kEdge:
      return std::min(std::max(v, int64_t{0}), e - 1);
    default:
      return v < 0 || v >= e ? -1 : v;
  }
}

// Reflect reads inside the input while pad_before <= 2 (e - 1) and
// pad_after < e.
void CheckReflectPads(int64_t e, int before, int after, const char* axis) {
  CHECK(before <= 2 * (e - 1) && after < e)
      << "pad2d reflect needs pads before <= 2 * (" << axis << " - 1) and after < " << axis
      << ", but the " << axis << " " << e << " has pads " << before << " and " << after;
}

}  // namespace

template <typename T>
void Pad2dCompute<T>::Run() {
  auto& param = this->Param();
  const TensorZent& x = *param.X;
  const DDim& xd = x.dims();
  CHECK_EQ(xd.size(), 4u) << "pad2d needs a four-dimensional input";
  CHECK_EQ(param.paddings.size(), 4u) << "pad2d takes four paddings";
  // Paddings come as top, bottom, left, right.
  const int pt = param.paddings[0], pb = param.paddings[1];
  const int pl = param.paddings[2], pr = param.paddings[3];
  // Any other format string is handled as channel-last.
  const bool nchw = param.data_format == "NCHW";
  const int64_t n = xd[0];
  const int64_t c = nchw ? xd[1] : xd[3];
  const int64_t h = nchw ? xd[2] : xd[1];
  const int64_t w = nchw ? xd[3] : xd[2];
  const int64_t oh = h + pt + pb;
  const int64_t ow = w + pl + pr;
  // Negative pads crop the input, and cropping down to an extent of 0 is allowed.
  CHECK(oh >= 0 && ow >= 0) << "pad2d pads leave a negative extent: " << oh << " x " << ow;
  // Constant is the fallback for a mode string that is neither reflect nor edge.
  Pad2dMode mode = Pad2dMode::kConstant;
  if (param.mode == "reflect") {
    mode = Pad2dMode::kReflect;
    CheckReflectPads(h, pt, pb, "height");
    CheckReflectPads(w, pl, pr, "width");
  } else if (param.mode == "edge") {
    mode = Pad2dMode::kEdge;
    // With an extent of 0 the edge clamp would return -1, the marker for constant fill.
    CHECK(h >= 1 && w >= 1) << "pad2d edge needs a non-empty height and width";
  }
  const std::vector<int64_t> out_dims =
      nchw ? std::vector<int64_t>{n, c, oh, ow} : std::vector<int64_t>{n, oh, ow, c};
  // The element count is checked before Out is resized to these extents.
  zent::host::math::checked_element_count(out_dims, "pad2d Out");
  CheckHolds<T>(&x, "pad2d X");
  param.Out->Resize(out_dims);
  T* out = param.Out->template mutable_data<T>();
  const T* in = x.data<T>();
  const T value = static_cast<T>(param.pad_value);
  if (nchw) {
    // Batch and channel need no separate loops here, as n * c independent planes follow one
    // another.
    for (int64_t plane = 0; plane < n * c; ++plane) {
      const T* src = in + plane * h * w;
      T* dst = out + plane * oh * ow;
      for (int64_t i = 0; i < oh; ++i) {
        const int64_t row = Pad2dSource(mode, i, pt, h);
        for (int64_t j = 0; j < ow; ++j) {
          const int64_t col = Pad2dSource(mode, j, pl, w);
          // One coordinate outside the input is enough for the pad value, which covers the corners
          // too.
          dst[i * ow + j] = row < 0 || col < 0 ? value : src[row * w + col];
        }
      }
    }
    return;
  }
  for (int64_t b = 0; b < n; ++b) {
    for (int64_t i = 0; i < oh; ++i) {
      const int64_t row = Pad2dSource(mode, i, pt, h);
      for (int64_t j = 0; j < ow; ++j) {
        const int64_t col = Pad2dSource(mode, j, pl, w);
        // Channel-last keeps the c values of a pixel together, so a pixel is filled or copied as
        // one run.
        T* dst = out + ((b * oh + i) * ow + j) * c;
        if (row < 0 || col < 0) {
          std::fill(dst, dst + c, value);
        } else {
          std::copy_n(in + ((b * h + row) * w + col) * c, c, dst);
        }
      }
    }
  }
}

template class Pad2dCompute<float>;

// Stores mode, pads, fill value and format in members before the checks, and calls the backend
// once the extents are known to fit.
void Pad3dCompute::Run() {
  auto& param = this->Param();
  if (param.mode == "constant") {
    // The backend receives the mode as this number, so the numbering must agree with the pad3d
    // functions.
    mode_ = 0;
  } else if (param.mode == "reflect") {
    mode_ = 1;
  } else if (param.mode == "replicate") {
    mode_ = 2;
  } else if (param.mode == "circular") {
    mode_ = 3;
  } else {
    LOG(FATAL) << "Unknown mode type";
  }
  const std::vector<int>& p = param.paddings;
  // The record may not come from the operator: the kernel checks what it reads.
  CHECK_EQ(p.size(), 6u) << "pad3d takes six paddings";
  const DDim& x = param.X->dims();
  CHECK_EQ(x.size(), 5u) << "pad3d needs a five-dimensional input";
  // The pairs run from the innermost axis outwards: width, height, depth. Paddings {1, 1, 2, 2, 0,
  // 0} turn a depth, height and width of 4, 5, 6 into 4, 9, 8.
  pad_w_ = {p[0], p[1]};
  pad_h_ = {p[2], p[3]};
  pad_d_ = {p[4], p[5]};
  pad_value_ = param.pad_value;
  data_format_ = param.data_format;
  const bool ndhwc = data_format_ == "NDHWC";
  const int64_t n = x[0];
  const int64_t c = ndhwc ? x[4] : x[1];
  const int64_t in_depth = ndhwc ? x[1] : x[2];
  const int64_t in_height = ndhwc ? x[2] : x[3];
  const int64_t in_width = ndhwc ? x[3] : x[4];
  // Reflection skips the border element, so an extent of 3 offers at most 2 values on a side. This
  // is stricter than pad2d, which lets the leading pad be larger.
  if (mode_ == 1) {
    CHECK_GT(in_depth, param.paddings[4])
        << "The depth of Input(X)'s dimension should be greater than pad_front";
    CHECK_GT(in_depth, param.paddings[5])
        << "The depth of Input(X)'s dimension should be greater than pad_back";
    CHECK_GT(in_height, param.paddings[2])
        << "The height of Input(X)'s dimension should be greater than pad_top";
    CHECK_GT(in_height, param.paddings[3])
        << "The height of Input(X)'s dimension should be greater than pad_bottom";
    CHECK_GT(in_width, param.paddings[0])
        << "The width of Input(X)'s dimension should be greater than pad_left";
    CHECK_GT(in_width, param.paddings[1])
        << "The width of Input(X)'s dimension should be greater than pad_right";
  } else if (mode_ == 2 || mode_ == 3) {
    // Both modes copy existing elements, so one empty axis, which makes the product 0, leaves
    // nothing to read.
    CHECK_NE(in_depth * in_height * in_width, 0)
        << "The input tensor size can not be 0 for circular or replicate padding mode.";
  } else {
    // The constant fill writes `pad` values per side: a negative one would
    // run past the row.
    for (int pad : p) CHECK_GE(pad, 0) << "pad3d constant paddings must not be negative";
  }
  const int64_t out_depth = in_depth + pad_d_[0] + pad_d_[1];
  const int64_t out_height = in_height + pad_h_[0] + pad_h_[1];
  const int64_t out_width = in_width + pad_w_[0] + pad_w_[1];
  CHECK(out_depth >= 0 && out_height >= 0 && out_width >= 0)
      << "pad3d pads leave a negative extent";
  const std::vector<int64_t> want =
      ndhwc ? std::vector<int64_t>{n, out_depth, out_height, out_width, c}
            : std::vector<int64_t>{n, c, out_depth, out_height, out_width};
  // Out is compared and not resized, so its shape must have been set before Run.
  CHECK(param.Out->dims() == DDim(want))
      << "pad3d: Out " << param.Out->dims() << " is not the padded shape " << DDim(want);
  zent::host::math::checked_element_count(want, "pad3d Out");
  CheckHolds<float>(param.X, "pad3d X");
  const int N = static_cast<int>(n), C = static_cast<int>(c);
  const int D = static_cast<int>(in_depth), H = static_cast<int>(in_height);
  const int W = static_cast<int>(in_width);
  const int OD = static_cast<int>(out_depth), OH = static_cast<int>(out_height);
  const int OW = static_cast<int>(out_width);
  if (data_format_ == "NCDHW") {
    zent::host::math::pad3d_ncdhw_func(*param.X, param.Out, N, C, D, H, W, OD, OH, OW, mode_,
                                       pad_h_, pad_w_, pad_d_, pad_value_);
  } else if (ndhwc) {
    zent::host::math::pad3d_ndhwc_func(*param.X, param.Out, N, C, D, H, W, OD, OH, OW, mode_,
                                       pad_h_, pad_w_, pad_d_, pad_value_);
  } else {
    // Up to here a format other than NDHWC was read as NCDHW, so an unknown one is caught just at
    // this point, unless an earlier check has already failed.
    LOG(FATAL) << "This dataformat:" << data_format_ << " doesn't support!";
  }
}

}  // namespace host
}  // namespace kernels

// The pad2d rows are in the pad2d table of kernels/arm/pad2d_compute.cc.
MORVIK_REGISTER_KERNELS(pad3d_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<kernels::host::Pad3dCompute>("pad3d", "def", {f32, f32});
}

}  // namespace zent
}  // namespace morvik

// The operand check of every deformable convolution kernel, at every
// launch: the operator checks the shapes once and its shape cache watches
// only Input, while Offset, Mask, Filter and Bias are model data that may
// change between runs.
#pragma once

#include <cstdint>
#include <limits>

#include "kernels/operand_checks.h"
#include "operators/params/deformable_conv.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {

// The extents a kernel works with, all within 32 bits.
struct DeformableConvDims {
  int num, c_in, height, width;
  int c_out, kh, kw;
  int out_h, out_w;
  int groups, deformable_groups;
  // im2col_step, at most num.
  int step;
  int stride_h, stride_w, pad_h, pad_w, dilation_h, dilation_w;

  int m() const { return c_out / groups; }
  int k() const { return c_in / groups * kh * kw; }
  // Floats per output plane and per image of each operand.
  int64_t plane_out() const { return int64_t{out_h} * out_w; }
  int64_t image_in() const { return int64_t{c_in} * height * width; }
  int64_t image_mask() const { return int64_t{deformable_groups} * kh * kw * plane_out(); }
  int64_t image_offset() const { return 2 * image_mask(); }
  int64_t image_out() const { return int64_t{c_out} * plane_out(); }
  // The column buffer of a chunk of `step` images.
  int64_t column_floats() const { return int64_t{c_in} * kh * kw * step * plane_out(); }
  // Images of the chunk starting at image `first`: the last one takes the
  // images that remain.
  int ChunkImages(int first) const { return num - first < step ? num - first : step; }
};

// An extent or product the 32-bit routines take.
inline int Fits32Extent(int64_t v, const char* what, const char* kernel) {
  CHECK(v >= 0 && v <= std::numeric_limits<int32_t>::max())
      << kernel << ": " << what << " " << v << " does not fit 32 bits";
  return static_cast<int>(v);
}

// Fatal unless Input is [N, C_in, H, W]; Filter [C_out, C_in / groups, kh,
// kw] with C_out and C_in divisible by groups and C_in by the deformable
// groups; Output [N, C_out, oh, ow] with oh, ow >= 1; Offset [N, dg * 2 * kh
// * kw, oh, ow] and Mask [N, dg * kh * kw, oh, ow]; Bias, when bound, C_out
// values; no fused activation but relu, relu6 or leaky relu;
// im2col_step positive; two positive strides, two paddings and two
// dilations; every tensor holding floats; and the column buffer's extents
// within 32 bits. `kernel` names the kernel in the messages.
inline DeformableConvDims CheckDeformableConvOperands(const operators::DeformableConvParam& param,
                                                      const char* kernel) {
  const operators::ConvParam& conv = param.conv_param;
  CHECK(param.x != nullptr && param.offset != nullptr && param.mask != nullptr &&
        param.output != nullptr && conv.filter != nullptr)
      << kernel << ": Input, Offset, Mask, Filter and Output must be bound";
  CheckHolds<float>(param.x, "deformable_conv Input");
  CheckHolds<float>(param.offset, "deformable_conv Offset");
  CheckHolds<float>(param.mask, "deformable_conv Mask");
  CheckHolds<float>(conv.filter, "deformable_conv Filter");
  const DDim& in = param.x->dims();
  const DDim& f = conv.filter->dims();
  const DDim& out = param.output->dims();
  CHECK_EQ(in.size(), 4UL) << kernel << ": Input must be [N, C, H, W], not " << in;
  CHECK_EQ(f.size(), 4UL) << kernel << ": Filter must be [C_out, C_in / groups, kh, kw], not " << f;
  CHECK_EQ(out.size(), 4UL) << kernel << ": Output must be [N, C_out, oh, ow], not " << out;
  CHECK(conv.strides.size() == 2 && conv.paddings != nullptr && conv.paddings->size() >= 2 &&
        conv.dilations != nullptr && conv.dilations->size() >= 2)
      << kernel << ": two strides, paddings and dilations are needed";

  DeformableConvDims d;
  d.num = Fits32Extent(in[0], "N", kernel);
  d.c_in = Fits32Extent(in[1], "C_in", kernel);
  d.height = Fits32Extent(in[2], "H", kernel);
  d.width = Fits32Extent(in[3], "W", kernel);
  d.c_out = Fits32Extent(f[0], "C_out", kernel);
  d.kh = Fits32Extent(f[2], "kh", kernel);
  d.kw = Fits32Extent(f[3], "kw", kernel);
  d.out_h = Fits32Extent(out[2], "oh", kernel);
  d.out_w = Fits32Extent(out[3], "ow", kernel);
  d.groups = conv.groups;
  d.deformable_groups = param.deformable_groups;
  d.stride_h = conv.strides[0];
  d.stride_w = conv.strides[1];
  d.pad_h = (*conv.paddings)[0];
  d.pad_w = (*conv.paddings)[1];
  d.dilation_h = (*conv.dilations)[0];
  d.dilation_w = (*conv.dilations)[1];
  CHECK(d.stride_h > 0 && d.stride_w > 0) << kernel << ": strides must be positive";
  CHECK_GT(d.groups, 0) << kernel << ": groups must be positive";
  CHECK_GT(d.deformable_groups, 0) << kernel << ": deformable_groups must be positive";
  CHECK_GT(param.im2col_step, 0) << kernel << ": im2col_step must be positive";
  CHECK(d.kh > 0 && d.kw > 0) << kernel << ": the filter window must not be empty";
  CHECK(d.c_out % d.groups == 0 && d.c_in % d.groups == 0)
      << kernel << ": C_out " << d.c_out << " and C_in " << d.c_in
      << " must be divisible by groups " << d.groups;
  CHECK_EQ(d.c_in % d.deformable_groups, 0)
      << kernel << ": C_in must be divisible by deformable_groups";
  CHECK_EQ(f[1] * d.groups, in[1]) << kernel << ": Filter " << f << " does not fit Input " << in
                                   << " in " << d.groups << " groups";
  CHECK(out[0] == in[0] && out[1] == f[0] && d.out_h > 0 && d.out_w > 0)
      << kernel << ": Output " << out << " does not fit Input " << in << " and Filter " << f;
  const int64_t taps = int64_t{d.kh} * d.kw;
  const int64_t dg = d.deformable_groups;
  const DDim offset_want({in[0], dg * 2 * taps, out[2], out[3]});
  const DDim mask_want({in[0], dg * taps, out[2], out[3]});
  CHECK(param.offset->dims() == offset_want)
      << kernel << ": Offset " << param.offset->dims() << " must be " << offset_want;
  CHECK(param.mask->dims() == mask_want)
      << kernel << ": Mask " << param.mask->dims() << " must be " << mask_want;
  if (conv.bias != nullptr) {
    CheckHolds<float>(conv.bias, "deformable_conv Bias");
    CHECK_EQ(conv.bias->numel(), f[0]) << kernel << ": Bias must hold one value per filter";
  }
  const operators::ActivationParam& act = conv.activation_param;
  CHECK(!act.has_active || act.active_type == ActivationType::kRelu ||
        act.active_type == ActivationType::kRelu6 || act.active_type == ActivationType::kLeakyRelu)
      << kernel << ": only relu, relu6 and leaky_relu fuse, not activation "
      << static_cast<int>(act.active_type);
  d.step = param.im2col_step < d.num ? param.im2col_step : d.num;
  const int64_t plane_out = out[2] * out[3];
  Fits32Extent(in[1] * taps, "C_in * kh * kw", kernel);
  Fits32Extent(plane_out * (d.step > 0 ? d.step : 1), "im2col_step * oh * ow", kernel);
  return d;
}

}  // namespace kernels
}  // namespace zent
}  // namespace morvik

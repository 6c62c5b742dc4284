/*
 * Runs 3x3 stride 2 convolutions through direct math routines, for float and for int8 input.
 * PrepareForRun validates the filter and packs it into channel blocks, 4 wide for float and 8 wide
 * for int8. ReInitWhenNeeded works out how much scratch memory a run needs, and Run reserves that
 * amount before calling the routine. Run relies on both: the packed weights come from the first
 * and workspace_bytes_ from the second. The int8 variants also fold the quantization scales into
 * channel multipliers.
 */
#include "kernels/arm/conv/conv_direct.h"

#include <algorithm>
#include <vector>

#include "backends/arm/math/conv/conv3x3s2_direct.h"
#include "backends/arm/math/conv/conv3x3s2_direct_int8.h"
#include "backends/arm/math/conv/weight_pack.h"
#include "core/device_info.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "kernels/arm/conv/conv_int8_scales.h"
#include "kernels/arm/conv_compute.h"
#include "operators/params/conv.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

using FloatDirectConv = DirectConv<PrecisionType::kFloat, PrecisionType::kFloat>;

void direct_conv_trans_weights(const TensorZent& filter, TensorZent* packed, int stride) {
  const DDim& d = filter.dims();
  const int oc = static_cast<int>(d[0]);
  const int ic = static_cast<int>(d[1]);
  const int kk = static_cast<int>(d[2] * d[3]);
  // Rounded up to whole blocks of 4, so 6 output channels occupy 8.
  const int oc4 = (oc + 3) / 4 * 4;
  packed->Resize({oc4, ic, d[2], d[3]});
  float* dst = packed->mutable_data<float>();
  // The tap-major layout below is used just for stride 2 with 3 input channels and a multiple of 4
  // output channels; other filters keep the plain block order.
  if (oc % 4 != 0 || stride != 2 || ic != 3) {
    repack_filter_oc_blocks(filter.data<float>(), dst, oc, ic, kk);
    return;
  }
  // [block][ic][tap][4] to [block][tap][ic][4].
  std::vector<float> c4(static_cast<size_t>(oc4) * ic * kk);
  repack_filter_oc_blocks(filter.data<float>(), c4.data(), oc, ic, kk);
  for (int b = 0; b < oc4 / 4; ++b) {
    for (int c = 0; c < ic; ++c) {
      for (int t = 0; t < kk; ++t) {
        // Swaps the channel and tap loops while keeping groups of 4 together. With ic 3 and kk 9,
        // block 0, channel 1, tap 2 is read from group 1 * 9 + 2 = 11 and written to group 2 * 3 +
        // 1 = 7.
        const float* src = c4.data() + ((static_cast<size_t>(b) * ic + c) * kk + t) * 4;
        std::copy(src, src + 4, dst + ((static_cast<size_t>(b) * kk + t) * ic + c) * 4);
      }
    }
  }
}

// Estimates the scratch bytes for processing h output rows at a time, with h as large as the cache
// budget allows. For ic 3, a 112x112 output, kw 3, sw 2, one thread and 524288 bytes, wi is 225
// and the quotient 130172 / 2248 gives 57. That is evened down to 56, so hi is 113 and the result
// 507152 bytes.
int64_t direct_conv_workspace_bytes(int ic, int oh, int ow, int kw, int sw, int threads,
                                    int llc_size) {
  const int64_t c = ic == 3 ? 4 : ic;
  const int64_t ow4 = (ow + 3) / 4 * 4;
  const int64_t blk = 4;
  // Input columns needed for ow4 output columns: neighbouring windows start sw apart and the last
  // one spans kw.
  const int64_t wi = (ow4 - 1) * sw + kw;
  // Floats of the band and buffers: c * wi * hi + blk * threads * ow4 * h
  // with hi = (h - 1) * sw + kw, solved for h within llc_size / 4.
  const int64_t numerator =
      llc_size / 4 - c * (kw * kw + (ow4 - 2) * sw * kw - sw * sw * (ow4 - 1));
  const int64_t denominator = c * (sw * sw * (ow4 - 1) + sw * kw) + blk * threads * ow4;
  int64_t h = zent::arm_semantics::Div(numerator, denominator);
  h = std::min<int64_t>(h, oh);
  // Makes h even and at least 2. The floor wins over the other limits, so a tiny cache or a single
  // output row still gets a two-row block, even if that exceeds the budget.
  h = std::max<int64_t>(h / 2 * 2, 2);
  const int64_t hi = (h - 1) * sw + kw;
  // The leading 4 converts floats to bytes.
  return 4 * (c * wi * hi + blk * threads * ow4 * h);
}

void FloatDirectConv::PrepareForRun() {
  const operators::ConvParam& param = Param();
  const int sw = param.strides[1];
  const int kh = static_cast<int>(param.filter->dims()[2]);
  const int kw = static_cast<int>(param.filter->dims()[3]);
  CHECK(sw == 1 || sw == 2) << "direct conv only support conv3x3s1 and conv3x3s2";
  CHECK(kw == 3 && kh == 3) << "direct conv only support conv3x3s1 and conv3x3s2";
  CheckConvWriterActivation(param.activation_param, "direct");
  // The stride is passed because it takes part in choosing the layout, so packed weights belong to
  // the stride they were made for.
  direct_conv_trans_weights(*param.filter, &packed_weights_, sw);
}

void FloatDirectConv::ReInitWhenNeeded() {
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  // Thread count enters the size directly, since the output buffer term is multiplied by it.
  const int threads = context()->GetArmContext().threads();
  const int llc_size = DeviceInfo::Global().llc_size();
  // The row block, and so the workspace, follows the threads and the cache
  // budget of the calling thread too.
  if (x_dims == cached_input_dims_ && threads == cached_threads_ &&
      llc_size == cached_llc_size_) {
    return;
  }
  const DDim& o_dims = param.output->dims();
  workspace_bytes_ = direct_conv_workspace_bytes(
      static_cast<int>(x_dims[1]), static_cast<int>(o_dims[2]), static_cast<int>(o_dims[3]),
      static_cast<int>(param.filter->dims()[3]), param.strides[1], threads, llc_size);
  cached_input_dims_ = x_dims;
  cached_threads_ = threads;
  cached_llc_size_ = llc_size;
}

void FloatDirectConv::Run() {
  const operators::ConvParam& param = Param();
  CHECK_EQ(param.strides[0], 2);
  CHECK_EQ(param.strides[1], 2);
  // Has to come before the routine call, and uses the size stored by ReInitWhenNeeded, so that
  // must have run for the current input dims.
  DeviceInfo::Global().ReserveWorkspace(workspace_bytes_);
  const DDim& x_dims = param.x->dims();
  const DDim& o_dims = param.output->dims();
  const float* bias = param.bias != nullptr ? param.bias->data<float>() : nullptr;
  float* out = param.output->mutable_data<float>();
  conv_3x3s2_direct_fp32(
      param.x->data<float>(), out, static_cast<int>(x_dims[0]), static_cast<int>(o_dims[1]),
      static_cast<int>(o_dims[2]), static_cast<int>(o_dims[3]), static_cast<int>(x_dims[1]),
      static_cast<int>(x_dims[2]), static_cast<int>(x_dims[3]), packed_weights_.data<float>(), bias,
      MakeConvGeometry(param), &context()->GetArmContext());
}

template <PrecisionType Out>
void DirectConv<PrecisionType::kInt8, Out>::PrepareForRun() {
  operators::ConvParam& param = Param();
  const int stride = param.strides[1];
  const int kh = static_cast<int>(param.filter->dims()[2]);
  const int kw = static_cast<int>(param.filter->dims()[3]);
  CHECK(kw == 3 && kh == 3) << "direct conv only support conv3x3s1 and conv3x3s2";
  CHECK_EQ(stride, 2);
  // The int32 writer fuses these.
  CheckConvWriterActivation(param.activation_param, "direct");
  const DDim& d = param.filter->dims();
  const int ocn = static_cast<int>(d[0]);
  const int ic = static_cast<int>(d[1]);
  // Ten output channels are padded to 16 here. The 9 passed to the packing call is the tap count,
  // valid because the kernel was just checked to be 3x3.
  packed_weights_.Resize({(ocn + 7) / 8 * 8, ic, d[2], d[3]});
  repack_filter_oc_blocks(param.filter->data<int8_t>(), packed_weights_.mutable_data<int8_t>(),
                          ocn, ic, 9);
  const std::vector<float>& w_scale = param.weight_scale;
  const size_t oc = static_cast<size_t>(ocn);
  CHECK(w_scale.size() == 1 || w_scale.size() == oc)
      << "weights scale size must = filter size or = 1";
  // Float output stays in real units, so the output scale is left out. For int8, input scale 0.5
  // and output scale 0.25 give 2, and a weight scale of 0.01 then yields a multiplier of 0.02.
  const float s = Out == PrecisionType::kFloat ? param.input_scale
                                                : param.input_scale / param.output_scale;
  channel_scales_.resize(oc);
  for (size_t i = 0; i < oc; ++i) channel_scales_[i] = w_scale[w_scale.size() == 1 ? 0 : i] * s;
  if (Out == PrecisionType::kInt8) {
    // Works on the param's own activation through a pointer, which is why param is a non-const
    // reference here.
    DivideActivationByOutputScale(&param.activation_param, param.output_scale);
    if (param.bias != nullptr) {
      // The bias must be in the same output units as the multipliers. The result goes to a tensor
      // owned by the kernel, and the flag tells Run to use it.
      MultiplyBias(*param.bias, 1.f / param.output_scale, &scaled_bias_);
      use_scaled_bias_ = true;
    }
  }
}

template <PrecisionType Out>
void DirectConv<PrecisionType::kInt8, Out>::ReInitWhenNeeded() {
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  const int threads = context()->GetArmContext().threads();
  const int llc_size = DeviceInfo::Global().llc_size();
  // The size depends on the threads and cache budget as well as the shape, so a change in any of
  // the three forces a new computation.
  if (x_dims == cached_input_dims_ && threads == cached_threads_ &&
      llc_size == cached_llc_size_) {
    return;
  }
  const ConvExtents e = ConvExtentsOf(param);
  workspace_bytes_ = conv3x3s2_direct_int8_workspace_bytes(e.ic, e.oh, e.ow, threads, llc_size);
  cached_input_dims_ = x_dims;
  cached_threads_ = threads;
  cached_llc_size_ = llc_size;
}

template <PrecisionType Out>
void DirectConv<PrecisionType::kInt8, Out>::Run() {
  using T = Int8ConvOut<Out>;
  const operators::ConvParam& param = Param();
  CHECK_EQ(param.strides[0], 2);
  CHECK_EQ(param.strides[1], 2);
  DeviceInfo::Global().ReserveWorkspace(workspace_bytes_);
  const ConvExtents e = ConvExtentsOf(param);
  const float* bias = param.bias != nullptr ? param.bias->data<float>() : nullptr;
  // Float output never sets this flag, so it reads the bias straight from the param; a missing
  // bias stays null in both cases.
  if (use_scaled_bias_) bias = scaled_bias_.data<float>();
  T* out = param.output->mutable_data<T>();
  conv_3x3s2_direct_int8<T>(param.x->data<int8_t>(), out, e.num, e.oc, e.oh, e.ow, e.ic, e.ih,
                            e.iw, packed_weights_.data<int8_t>(), bias, MakeConvGeometry(param),
                            &context()->GetArmContext(), channel_scales_.data());
}

// Run and the setup methods are defined in this file, so the two supported output types are
// instantiated here for other files to link.
template class DirectConv<PrecisionType::kInt8, PrecisionType::kFloat>;
template class DirectConv<PrecisionType::kInt8, PrecisionType::kInt8>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

/*
 * Computes a transposed convolution on ARM as a matrix product followed by a scatter: the
 * transposed filter times the input gives one column of taps per input pixel, and col2im_grid adds
 * the columns into the output. Float filters of depthwise shape with stride 1 or 2 use dedicated
 * routines instead, and a plain 1x1 filter skips the scatter. Bias and activation come last, once
 * per image. PrepareForRun packs the weights where needed and sizes the column buffer,
 * ReInitWhenNeeded resizes it for new input dims, and Run relies on both.
 */
#include "kernels/arm/conv_transpose_compute.h"

#include <cstring>
#include <type_traits>
#include <limits>

#include "backends/arm/math/conv/col2im.h"
#include "backends/arm/math/conv_transpose/conv_transpose_depthwise.h"
#include "backends/arm/math/gemm/fill_bias_relu.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/int8/gemm_prepack_int8.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "core/device_info.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {
namespace {

// The extents one launch reads, as 32-bit values (CheckConvTransposeParam
// bounds them).
struct Geometry {
  int num, ic, ih, iw, oc, oh, ow, kh, kw, groups;
  int sh, sw, dh, dw;
  int pad_top, pad_bottom, pad_left, pad_right;
  // Rows (output channels of a group times taps) and depth of a group's
  // product.
  int m, k;
  int in_plane() const { return ih * iw; }
  int out_plane() const { return oh * ow; }
  // The product writes the output directly: a 1x1 stride-1 filter without
  // padding or dilation whose output is exactly the input's extent.
  bool one_by_one() const {
    return kh == 1 && kw == 1 && sh == 1 && sw == 1 && pad_top == 0 && pad_bottom == 0 &&
           pad_left == 0 && pad_right == 0 && dh == 1 && dw == 1 && oh == ih && ow == iw;
  }
};

Geometry GeometryOf(const operators::ConvParam& param) {
  const DDim& x = param.x->dims();
  const DDim& f = param.filter->dims();
  const DDim& o = param.output->dims();
  const std::vector<int32_t>& pads = *param.paddings;
  const std::vector<int32_t>& dils = *param.dilations;
  Geometry g;
  g.num = static_cast<int>(x[0]);
  g.ic = static_cast<int>(x[1]);
  g.ih = static_cast<int>(x[2]);
  g.iw = static_cast<int>(x[3]);
  g.oc = static_cast<int>(o[1]);
  g.oh = static_cast<int>(o[2]);
  g.ow = static_cast<int>(o[3]);
  g.kh = static_cast<int>(f[2]);
  g.kw = static_cast<int>(f[3]);
  g.groups = param.groups;
  g.sh = param.strides[0];
  g.sw = param.strides[1];
  g.dh = dils[0];
  g.dw = dils[1];
  g.pad_top = pads[0];
  g.pad_bottom = pads[1];
  g.pad_left = pads[2];
  g.pad_right = pads[3];
  // With 8 output channels, a 3x3 filter and 2 groups, m = 8 * 3 * 3 / 2 = 36; 6 input channels
  // give k = 3. The division is exact because oc is filter dim 1 times groups, and the product is
  // formed in 64 bits so that it cannot overflow before the division.
  g.m = static_cast<int>(int64_t{g.oc} * g.kw * g.kh / g.groups);
  g.k = g.ic / g.groups;
  return g;
}

// Counts elements, not bytes, for one image with all its groups: 2 groups with m = 36 and a 5x5
// input need 2 * 36 * 25 = 1800. The batch size is left out because Run reuses the buffer for each
// image.
int64_t ColumnCount(const Geometry& g) { return int64_t{g.groups} * g.m * g.in_plane(); }

// The depthwise routines apply: one filter per channel, square, equal
// strides, no dilation.
bool DepthwiseShaped(const Geometry& g) {
  return g.ic == g.oc && g.groups == g.ic && g.kw == g.kh && g.sh == g.sw && g.dh == 1 &&
         g.dw == 1;
}

}  // namespace

// Zero extents pass, so Run can meet an empty batch or an empty plane; strides, dilations and
// groups must be at least 1.
void CheckConvTransposeParam(const operators::ConvParam& param) {
  const DDim& x = param.x->dims();
  const DDim& f = param.filter->dims();
  const DDim& out = param.output->dims();
  CHECK_EQ(x.size(), 4) << "conv_transpose input must have 4 dims";
  CHECK_EQ(f.size(), 4) << "conv_transpose filter must have 4 dims";
  CHECK_EQ(out.size(), 4) << "conv_transpose output must have 4 dims";
  CHECK_EQ(param.strides.size(), 2) << "conv_transpose needs two strides";
  CHECK(param.paddings != nullptr && param.paddings->size() == 4)
      << "conv_transpose needs four paddings";
  CHECK(param.dilations != nullptr && param.dilations->size() == 2)
      << "conv_transpose needs two dilations";
  for (int32_t s : param.strides) CHECK_GT(s, 0) << "conv_transpose strides must be positive";
  for (int32_t d : *param.dilations) CHECK_GT(d, 0) << "conv_transpose dilations must be positive";
  CHECK_GT(param.groups, 0) << "conv_transpose groups must be positive";
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  for (size_t i = 0; i < 4; ++i) {
    CHECK(x[i] >= 0 && x[i] <= kMax && f[i] >= 0 && f[i] <= kMax && out[i] >= 0 &&
          out[i] <= kMax)
        << "conv_transpose extents must lie in [0, 2^31)";
  }
  // The filter is stored input channels first, the reverse of an ordinary convolution: 6 input and
  // 8 output channels with 2 groups need a filter whose first two dims are 6 and 4.
  CHECK_EQ(f[0], x[1]) << "conv_transpose filter dim 0 must equal the input channels";
  CHECK_EQ(x[1] % param.groups, 0) << "conv_transpose input channels must be a multiple of groups";
  CHECK_EQ(out[1], f[1] * param.groups)
      << "conv_transpose output channels must be filter dim 1 x groups";
  if (param.bias != nullptr) {
    CHECK_EQ(param.bias->numel(), out[1])
        << "conv_transpose bias must hold one value per output channel";
  }
  // Per image: the product's rows, columns and column buffer, the output
  // planes and the int32 image, all addressed in 32 bits.
  const int64_t taps = f[2] * f[3];
  const int64_t in_plane = x[2] * x[3];
  const int64_t out_image = out[1] * out[2] * out[3];
  // The tests run left to right, so out[1] * taps is formed after taps is known to fit, and the
  // column product after both its factors are. Each is then a product of two values below 2^31,
  // which 64 bits can hold.
  CHECK(taps <= kMax && in_plane <= kMax && out[1] * taps <= kMax &&
        out[1] * taps * in_plane <= kMax && out_image <= kMax && x[1] * in_plane <= kMax)
      << "conv_transpose sizes of one image must fit 32 bits";
}

template <PrecisionType In, PrecisionType Out>
void Conv2DTransposeCompute<In, Out>::PrepareForRun() {
  CHECK(this->context()) << "the transposed convolution kernel has no context";
  this->EnsureArmContext();
  const operators::ConvParam& param = this->Param();
  CheckConvTransposeParam(param);
  if (param.bias != nullptr) CheckHolds<float>(param.bias, "conv_transpose Bias");
  if (In == PrecisionType::kFloat) {
    CheckHolds<float>(param.filter, "conv_transpose Filter");
    PrepareFloat();
  } else {
    CheckHolds<int8_t>(param.filter, "conv_transpose Filter");
    PrepareInt8();
  }
  const Geometry g = GeometryOf(param);
  col_buffer_size_ = ColumnCount(g);
  cached_input_dims_ = param.x->dims();
}

template <PrecisionType In, PrecisionType Out>
void Conv2DTransposeCompute<In, Out>::PrepareFloat() {
  const operators::ConvParam& param = this->Param();
  const Geometry g = GeometryOf(param);
  use_depthwise_ = DepthwiseShaped(g);
  // Returning here skips the packing; RunFloat then hands the plain filter to the depthwise
  // routines. Testing sh is enough because DepthwiseShaped requires sh == sw. A depthwise shape
  // with stride 3 goes on, is packed and takes the product path.
  if (use_depthwise_ && (g.sh == 1 || g.sh == 2)) return;
  // Group j's filter block is k rows of m values: packed transposed, as
  // the m x k left matrix.
  prepack_a_tensor(&packed_weights_, *param.filter, 1.f, g.m, g.k, g.groups, /*is_trans=*/true,
                   &this->context()->GetArmContext());
  weights_packed_ = true;
}

// Int8 has no depthwise route, so every shape is packed for the product. The rest folds the
// quantisation scales into one factor per output channel.
template <PrecisionType In, PrecisionType Out>
void Conv2DTransposeCompute<In, Out>::PrepareInt8() {
  operators::ConvParam& param = this->Param();
  const Geometry g = GeometryOf(param);
  prepack_a_int8_tensor(&packed_weights_, *param.filter, g.m, g.k, g.groups, /*is_trans=*/true,
                        &this->context()->GetArmContext());
  weights_packed_ = true;

  channel_scales_ = param.weight_scale;
  const int co = static_cast<int>(param.filter->dims()[1]) * g.groups;
  if (channel_scales_.size() == 1) {
    channel_scales_.assign(co, channel_scales_[0]);
  } else if (Out == PrecisionType::kFloat) {
    CHECK(channel_scales_.size() == static_cast<size_t>(co))
        << "weights scale size must equal to filter size";
  } else {
    CHECK(channel_scales_.size() == static_cast<size_t>(co))
        << "weights scale size must equal to filter size, scales size: "
        << channel_scales_.size() << ", cout: " << co;
  }
  if (Out == PrecisionType::kFloat) {
    // A sum times input scale times weight scale is already a real value, so bias and activation
    // limits stay as given. With scales 0.5 and 0.02 the factor is 0.01, and a sum of 300 stands
    // for 3.0.
    for (float& s : channel_scales_) s *= param.input_scale;
    return;
  }
  const float inv_out = 1.f / param.output_scale;
  // Int8 output divides by the output scale as well: 0.02 * 0.5 / 0.1 = 0.1, so a sum of 300
  // becomes 30, which is 3.0 in steps of 0.1.
  for (float& s : channel_scales_) s = s * param.input_scale * inv_out;
  if (param.bias != nullptr) {
    scaled_bias_.Resize(param.bias->dims());
    const float* b = param.bias->data<float>();
    float* sb = scaled_bias_.mutable_data<float>();
    // Bias moves to output steps too, 0.5 becoming 5 at scale 0.1. The result goes to a separate
    // tensor, so the bias given with the model stays unchanged.
    for (int64_t c = 0; c < param.bias->numel(); ++c) sb[c] = b[c] / param.output_scale;
    use_scaled_bias_ = true;
  }
  operators::ActivationParam& act = param.activation_param;
  // The limits apply to values in output steps, so a relu6 limit of 6 becomes 60 at scale 0.1. The
  // fields are rewritten in place and each pass divides again, so this step belongs to preparation
  // and not to ReInitWhenNeeded.
  if (act.active_type == ActivationType::kHardSwish) {
    act.hard_swish_threshold /= param.output_scale;
    act.hard_swish_scale /= param.output_scale;
    act.hard_swish_offset /= param.output_scale;
  } else if (act.active_type == ActivationType::kRelu6) {
    act.relu_clipped_coef /= param.output_scale;
  }
}

// Of the prepared state, just the buffer size depends on the input's height and width. The packed
// weights, the depthwise decision and the scales rest on channels, groups, taps, strides and
// dilations, and the checks tie the channel counts to the filter, so a new input size leaves them
// valid.
template <PrecisionType In, PrecisionType Out>
void Conv2DTransposeCompute<In, Out>::ReInitWhenNeeded() {
  const operators::ConvParam& param = this->Param();
  if (param.x->dims() == cached_input_dims_) return;
  CheckConvTransposeParam(param);
  col_buffer_size_ = ColumnCount(GeometryOf(param));
  cached_input_dims_ = param.x->dims();
}

template <PrecisionType In, PrecisionType Out>
void Conv2DTransposeCompute<In, Out>::Run() {
  if (In == PrecisionType::kFloat) {
    RunFloat();
  } else {
    RunInt8();
  }
}

template <PrecisionType In, PrecisionType Out>
void Conv2DTransposeCompute<In, Out>::RunFloat() {
  const operators::ConvParam& param = this->Param();
  ARMContext* ctx = &this->context()->GetArmContext();
  CheckHolds<float>(param.x, "conv_transpose Input");
  const Geometry g = GeometryOf(param);
  const bool one_by_one = g.one_by_one();
  const bool depthwise = use_depthwise_ && (g.sh == 1 || g.sh == 2);
  const float* weights =
      weights_packed_ ? packed_weights_.data<float>() : param.filter->data<float>();
  const float* bias = param.bias != nullptr ? param.bias->data<float>() : nullptr;
  const FusedActivation act(param.activation_param);
  const float* input = param.x->data<float>();
  float* output = param.output->mutable_data<float>();
  if (depthwise) {
    // The routines derive the input extent from the output's.
    CHECK(conv_transpose_depthwise_in_size(g.oh, g.pad_top, g.pad_bottom, g.kh, g.dh, g.sh) ==
              g.ih &&
          conv_transpose_depthwise_in_size(g.ow, g.pad_left, g.pad_right, g.kw, g.dw, g.sw) ==
              g.iw)
        << "conv_transpose output " << param.output->dims() << " does not match the input "
        << param.x->dims();
  } else if (!one_by_one) {
    DeviceInfo::Global().ReserveWorkspace(col_buffer_size_ * int64_t{sizeof(float)});
  }
  const int64_t in_image = int64_t{g.ic} * g.in_plane();
  const int64_t out_image = int64_t{g.oc} * g.out_plane();
  const int64_t group_packed = sgemm_packed_group_size(g.m, g.k);
  // The product yields partial sums, so activation has to wait until col2im_grid has added them:
  // parts -3 and 5 give relu(2) = 2, but clipping each part first would give 5.
  FusedActivation no_act = act;
  no_act.has_active = false;
  for (int n = 0; n < g.num; ++n) {
    const float* din = input + n * in_image;
    float* dout = output + n * out_image;
    if (depthwise) {
      const auto routine = g.sh == 1 ? conv_transpose_depthwise_s1 : conv_transpose_depthwise_s2;
      routine(din, weights, g.oc, g.oh, g.ow, g.kh, g.kw, g.pad_top, g.pad_bottom, g.pad_left,
              g.pad_right, g.dh, g.dw, dout, ctx);
    } else {
      // The workspace is found again per image: the routines above may
      // have grown it.
      float* columns = one_by_one
                           ? dout
                           : ctx->WorkspaceData<float>() + DeviceInfo::Global().llc_size() / 4;
      // Group j reads k input planes and writes m rows of in_plane values. With k = 3, m = 36 and
      // 25 pixels, group 1 starts at input offset 75 and column offset 900.
      const int64_t group_cols = int64_t{g.m} * g.in_plane();
      for (int j = 0; j < g.groups; ++j) {
        float* c = columns + j * group_cols;
        if (g.in_plane() == 0) continue;
        // No input channels means an empty sum, so the columns are zeroed by hand; the buffer may
        // hold old values.
        if (g.k == 0) {
          std::memset(c, 0, sizeof(float) * group_cols);
          continue;
        }
        sgemm_prepack(false, g.m, g.in_plane(), g.k, weights + j * group_packed,
                      din + int64_t{j} * g.k * g.in_plane(), g.in_plane(), 0.f, c, g.in_plane(),
                      nullptr, false, no_act, ctx);
      }
      if (!one_by_one) {
        col2im_grid(columns, g.oc, g.oh, g.ow, g.ih, g.iw, g.kh, g.kw, g.pad_top, g.pad_left,
                    g.sh, g.sw, g.dh, g.dw, dout);
      }
    }
    // Serves both routes, since the depthwise routines are given neither bias nor activation.
    if (bias != nullptr || act.has_active) {
      fill_bias_act(dout, bias, g.oc, g.out_plane(), bias != nullptr, &act);
    }
  }
}

template <PrecisionType In, PrecisionType Out>
void Conv2DTransposeCompute<In, Out>::RunInt8() {
  using OutT = typename std::conditional<Out == PrecisionType::kInt8, int8_t, float>::type;
  const operators::ConvParam& param = this->Param();
  ARMContext* ctx = &this->context()->GetArmContext();
  CheckHolds<int8_t>(param.x, "conv_transpose Input");
  const Geometry g = GeometryOf(param);
  const bool one_by_one = g.one_by_one();
  const int64_t out_image = int64_t{g.oc} * g.out_plane();
  // The workspace holds two int32 regions in a row, the columns and then the summed image. Unlike
  // in RunFloat, the image is needed even for a 1x1 filter, because the sums must be scaled before
  // they become output.
  DeviceInfo::Global().ReserveWorkspace((col_buffer_size_ + out_image) * int64_t{sizeof(int32_t)});
  const int8_t* weights = packed_weights_.data<int8_t>();
  const float* bias = use_scaled_bias_ ? scaled_bias_.data<float>()
                      : param.bias != nullptr ? param.bias->data<float>()
                                              : nullptr;
  const FusedActivation act(param.activation_param);
  FusedActivation no_act = act;
  no_act.has_active = false;
  const int8_t* input = param.x->data<int8_t>();
  OutT* output = param.output->template mutable_data<OutT>();
  const int64_t in_image = int64_t{g.ic} * g.in_plane();
  const int row_block = int8_row_block(DeviceInfo::Global().has_int8_dot_support());
  // The group size is rounded up to a multiple of 16, so 100 becomes 112. It must match the layout
  // prepack_a_int8_tensor wrote, or groups after the first would be read from a wrong offset.
  const int64_t group_packed = (int8_packed_a_size(g.m, g.k, row_block) + 15) / 16 * 16;
  const int64_t group_cols = int64_t{g.m} * g.in_plane();
  for (int n = 0; n < g.num; ++n) {
    const int8_t* din = input + n * in_image;
    int32_t* columns = ctx->WorkspaceData<int32_t>() + DeviceInfo::Global().llc_size() / 4;
    int32_t* image = columns + col_buffer_size_;
    // Without a scatter the product is the image itself, so it is written where
    // fill_bias_act_calib reads.
    if (one_by_one) columns = image;
    // Raw int32 sums: no scales (the product has m rows, a group's
    // channels times taps, while the channel scales hold oc values).
    for (int j = 0; j < g.groups && g.in_plane() > 0; ++j) {
      gemm_prepack_int8<int32_t>(weights + j * group_packed,
                                 din + int64_t{j} * g.k * g.in_plane(), nullptr,
                                 columns + j * group_cols, g.m, g.in_plane(), g.k, false, false,
                                 nullptr, no_act, ctx);
    }
    if (!one_by_one) {
      col2im_grid(columns, g.oc, g.oh, g.ow, g.ih, g.iw, g.kh, g.kw, g.pad_top, g.pad_left, g.sh,
                  g.sw, g.dh, g.dw, image);
    }
    // Scaling, bias and activation wait for this call, when the sums are complete; channel_scales_
    // has one factor for each of the oc planes.
    fill_bias_act_calib(output + n * out_image, image, bias, channel_scales_.data(), g.oc,
                        g.out_plane(), bias != nullptr, &act);
  }
}

template class Conv2DTransposeCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
template class Conv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kFloat>;
template class Conv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kInt8>;

MORVIK_REGISTER_KERNELS(conv_transpose_compute) {
  const KernelBindingType f = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<Conv2DTransposeCompute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "conv2d_transpose", "def", {f, f, f, f});
  // The two 8-bit kernels share their input bindings and differ in the last one, which follows the
  // Out type.
  RegisterArmKernel<Conv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kFloat>>(
      "conv2d_transpose", "fp32_out", {i8, f, i8, f});
  RegisterArmKernel<Conv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kInt8>>(
      "conv2d_transpose", "int8_out", {i8, f, i8, i8});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

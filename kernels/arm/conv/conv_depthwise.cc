/*
 * Runs depthwise convolutions by choosing a math entry from the filter width and giving it the
 * weights in the layout it reads. PrepareForRun does the setup, ReInitWhenNeeded revisits the
 * layout when input dims or paddings change, and Run passes pointers and extents to the stored
 * routine. weights_packed_ links these steps: it tells Run whether to read packed_weights_ or the
 * original filter, so it must agree with the layout the routine expects for the current geometry.
 * The int8 variants also prepare channel multipliers, bias and activation in output units.
 */
#include "kernels/arm/conv/conv_depthwise.h"

#include "backends/arm/math/depthwise/dw_fp32.h"
#include "backends/arm/math/depthwise/dw_int8.h"
#include "core/context.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "kernels/arm/conv_compute.h"
#include "kernels/arm/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

using FloatDepthwiseConv = DepthwiseConv<PrecisionType::kFloat, PrecisionType::kFloat>;

void FloatDepthwiseConv::PrepareForRun() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  this->EnsureArmContext();
  // First setup and later reshapes share one path, so the layout decision is made in a single
  // place.
  ReInitWhenNeeded();
}

void FloatDepthwiseConv::ReInitWhenNeeded() {
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  // The paddings are shared with the operator and decide the layout too.
  if (x_dims == cached_input_dims_ && *param.paddings == cached_paddings_) return;
  const DDim& f_dims = param.filter->dims();
  const int64_t kw = f_dims[3];
  if (kw == 3) {
    dw_routine_ = conv_depthwise_3x3_fp32;
  } else if (kw == 5) {
    dw_routine_ = conv_depthwise_5x5_fp32;
  } else {
    LOG(FATAL) << "this type dw conv not impl: " << kw;
  }
  const int k = static_cast<int>(kw);
  // Depends on the geometry and input width, so the answer can flip between shapes; Run then goes
  // back to the unpacked filter without any copy.
  weights_packed_ =
      !conv_depthwise_fp32_raw_weights(k, MakeConvGeometry(param), static_cast<int>(x_dims[3]));
  // The fused activations of the routine the run will take, refused now as
  // the other implementations refuse theirs when they are prepared.
  using A = ActivationType;
  // These checks need weights_packed_ to be decided already: a 5x5 stride 2 filter accepts leaky
  // relu when packed but not when read raw.
  if (k == 5 && param.strides[1] == 1) {
    CheckConvWriterActivation(param.activation_param, "depthwise");
  } else if (k == 5 && param.strides[1] == 2 && !weights_packed_) {
    CheckConvActivation(param.activation_param, {A::kRelu, A::kRelu6}, "depthwise");
  } else {
    CheckConvActivation(param.activation_param, {A::kRelu, A::kRelu6, A::kLeakyRelu},
                        "depthwise");
  }
  if (weights_packed_) {
    const int oc = static_cast<int>(f_dims[0]);
    // Channels round up to a multiple of 4, so 6 channels of 5x5 need {8, 1, 5, 5}, or 200 floats.
    packed_weights_.Resize({(oc + 3) / 4 * 4, 1, f_dims[2], kw});
    repack_dw_filter_oc_blocks(param.filter->data<float>(), packed_weights_.mutable_data<float>(),
                               oc, k * k);
  }
  cached_input_dims_ = x_dims;
  // Copies the values, not the pointer, because a change made in place to the shared paddings
  // would otherwise go unnoticed.
  cached_paddings_ = *param.paddings;
}

void FloatDepthwiseConv::Run() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  const operators::ConvParam& param = Param();
  const DDim& x = param.x->dims();
  const DDim& o = param.output->dims();
  const float* weights =
      weights_packed_ ? packed_weights_.data<float>() : param.filter->data<float>();
  const float* bias = param.bias != nullptr ? param.bias->data<float>() : nullptr;
  float* out = param.output->mutable_data<float>();
  // Float weights need no requantizing, so the scale argument is null.
  dw_routine_(param.x->data<float>(), out, static_cast<int>(x[0]), static_cast<int>(o[1]),
              static_cast<int>(o[2]), static_cast<int>(o[3]), static_cast<int>(x[1]),
              static_cast<int>(x[2]), static_cast<int>(x[3]), weights, bias,
              MakeConvGeometry(param), &this->context_->GetArmContext(), nullptr);
}

namespace {

// Left undefined on purpose of type checking: an output type other than float or int8_t fails to
// compile.
template <typename OutT>
struct Int8Entries;
template <>
struct Int8Entries<float> {
  static constexpr auto k3x3 = conv_depthwise_3x3_int8_fp32;
  static constexpr auto k5x5 = conv_depthwise_5x5_int8_fp32;
};
template <>
struct Int8Entries<int8_t> {
  static constexpr auto k3x3 = conv_depthwise_3x3_int8_int8;
  static constexpr auto k5x5 = conv_depthwise_5x5_int8_int8;
};

// The filter {oc, 1, k, k} in blocks of 8 channels into `packed`.
void PackInt8Filter(const TensorZent& filter, int k, TensorZent* packed) {
  const int oc = static_cast<int>(filter.dims()[0]);
  // Ten channels of 3x3 take two blocks, {2, 1, 9, 8}, with the second one partly filled.
  packed->Resize({(oc + 7) / 8, 1, k * k, 8});
  repack_dw_filter_oc_blocks(filter.data<int8_t>(), packed->mutable_data<int8_t>(), oc, k * k);
}

}  // namespace

template <PrecisionType Out>
void DepthwiseConv<PrecisionType::kInt8, Out>::PrepareForRun() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  this->EnsureArmContext();
  const operators::ConvParam& param = Param();
  const DDim& f_dims = param.filter->dims();
  const int64_t oc = f_dims[0];
  const std::vector<float>& scale = param.weight_scale;
  // A single scale is shared by all the channels; otherwise there must be one per output channel,
  // as the indexing below relies on.
  CHECK(scale.size() == 1 || static_cast<int64_t>(scale.size()) == oc)
      << "weights scale size must = filter size or = 1";
  // hard_swish passes here; the stride-2 fast leaves refuse it themselves.
  CheckConvWriterActivation(param.activation_param, "depthwise");
  constexpr bool kInt8Out = Out == PrecisionType::kInt8;
  // Used solely on the int8 output paths; float output ignores the value.
  const float inv_out = 1.f / param.output_scale;
  channel_scales_.resize(static_cast<size_t>(oc));
  for (int64_t i = 0; i < oc; ++i) {
    const float s = scale[scale.size() == 1 ? 0 : i] * param.input_scale;
    // With weight scale 0.02, input scale 0.5 and output scale 0.1, float output gets 0.01 and
    // int8 output 0.1.
    channel_scales_[i] = kInt8Out ? s * inv_out : s;
  }
  // The kernel's own copy is rescaled below, leaving the activation in the param in real units. It
  // must be complete before ReInitWhenNeeded, which puts it into the geometry for the layout
  // query.
  act_ = FusedActivation(param.activation_param);
  if (kInt8Out) {
    if (param.bias != nullptr) {
      scaled_bias_.Resize(param.bias->dims());
      const float* b = param.bias->data<float>();
      float* sb = scaled_bias_.mutable_data<float>();
      // Written to a separate tensor so the param's bias keeps its values. At output scale 0.1 a
      // bias of 0.3 becomes 3.
      for (int64_t i = 0; i < param.bias->numel(); ++i) sb[i] = b[i] * inv_out;
      use_scaled_bias_ = true;
    }
    // Clip bounds are compared with values already in output units: a bound of 6 at scale 0.1
    // becomes 60. Plain relu needs no change, as its bound is zero.
    if (act_.active_type == ActivationType::kRelu6) {
      act_.relu_clipped_coef /= param.output_scale;
    } else if (act_.active_type == ActivationType::kHardSwish) {
      act_.hard_swish_threshold /= param.output_scale;
      act_.hard_swish_scale /= param.output_scale;
      act_.hard_swish_offset /= param.output_scale;
    }
  }
  const int64_t kw = f_dims[3];
  if (kw == 3) {
    dw_routine_ = Int8Entries<OutT>::k3x3;
    ReInitWhenNeeded();
  } else if (kw == 5) {
    dw_routine_ = Int8Entries<OutT>::k5x5;
    // The 5x5 layout does not depend on the input shape, so packing once here is enough and
    // ReInitWhenNeeded leaves it alone.
    PackInt8Filter(*param.filter, 5, &packed_weights_);
    weights_packed_ = true;
  } else {
    LOG(FATAL) << "this type dw conv not impl";
  }
  cached_input_dims_ = param.x->dims();
  cached_paddings_ = *param.paddings;
}

template <PrecisionType Out>
void DepthwiseConv<PrecisionType::kInt8, Out>::ReInitWhenNeeded() {
  const operators::ConvParam& param = Param();
  const DDim& x_dims = param.x->dims();
  if (x_dims == cached_input_dims_ && *param.paddings == cached_paddings_) return;
  if (param.filter->dims()[3] == 3) {
    // The layout the entry's routine reads, from the same predicate.
    ConvGeometry geom = MakeConvGeometry(param);
    geom.act = act_;
    const bool raw = conv_depthwise_int8_raw_weights(3, geom, static_cast<int>(x_dims[3]));
    // Packed data is reused while the layout stays packed; going from raw back to packed repacks
    // the filter.
    if (!raw && !weights_packed_) PackInt8Filter(*param.filter, 3, &packed_weights_);
    weights_packed_ = !raw;
  }
  cached_input_dims_ = x_dims;
  cached_paddings_ = *param.paddings;
}

template <PrecisionType Out>
void DepthwiseConv<PrecisionType::kInt8, Out>::Run() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  const operators::ConvParam& param = Param();
  const DDim& x = param.x->dims();
  const DDim& o = param.output->dims();
  const int8_t* weights =
      weights_packed_ ? packed_weights_.data<int8_t>() : param.filter->data<int8_t>();
  const float* bias = nullptr;
  if (param.bias != nullptr) {
    bias = use_scaled_bias_ ? scaled_bias_.data<float>() : param.bias->data<float>();
  }
  OutT* out = param.output->mutable_data<OutT>();
  ConvGeometry geom = MakeConvGeometry(param);
  // Replaces the activation taken from the param with the rescaled one; without this, int8 output
  // would be clipped in the wrong units.
  geom.act = act_;
  dw_routine_(param.x->data<int8_t>(), out, static_cast<int>(x[0]), static_cast<int>(o[1]),
              static_cast<int>(o[2]), static_cast<int>(o[3]), static_cast<int>(x[1]),
              static_cast<int>(x[2]), static_cast<int>(x[3]), weights, bias, geom,
              &this->context_->GetArmContext(), channel_scales_.data());
}

// The member functions are defined in this file, so both output types have to be instantiated
// here.
template class DepthwiseConv<PrecisionType::kInt8, PrecisionType::kFloat>;
template class DepthwiseConv<PrecisionType::kInt8, PrecisionType::kInt8>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

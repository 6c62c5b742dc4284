/*
 * Picks which of four convolution kernels runs an ARM conv2d or depthwise_conv2d, then acts as a
 * thin front for it. PrepareForRun checks the parameters and data types, reduces shape and device
 * to two small structs, lets ChooseConvImpl decide, and moves its context into the kernel that
 * CreateImpl builds. ReInitWhenNeeded keeps that kernel while ConvImplAdmits still accepts it
 * after a change of input dims, and rebuilds it otherwise. PrepareForRun has to come first,
 * because ReInitWhenNeeded and Run both stop at a CHECK while impl_ is null.
 */
#include "kernels/arm/conv_compute.h"

#include "kernels/arm/operand_checks.h"

#include <algorithm>
#include <utility>

#include "backends/arm/math/conv/conv_int8_routines.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "kernels/arm/conv/conv_depthwise.h"
#include "kernels/arm/conv/conv_direct.h"
#include "kernels/arm/conv/conv_gemmlike.h"
#include "kernels/arm/conv/conv_winograd.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {
namespace {

using zent::arm_semantics::WrapMul;

// Keeps the low 32 bits through an unsigned step, so an extent of 2^32 + 3 becomes 3. Nothing is
// range-checked here.
int32_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

bool IsInt8(PrecisionType precision) { return precision == PrecisionType::kInt8; }

// Builds the lookup key for the int8 routine table. Channel counts and image extents are not
// passed on, so a routine's answer cannot change with the image size alone; the paddings are
// passed, and they can change it.
ConvInt8Run Int8RunOf(const ConvChoiceShape& s, const ConvDevice& device) {
  ConvInt8Run r;
  r.kh = s.kh;
  r.kw = s.kw;
  r.stride_h = s.stride_h;
  r.stride_w = s.stride_w;
  r.dilation_h = s.dilation_h;
  r.dilation_w = s.dilation_w;
  r.groups = s.groups;
  r.pad_top = s.pad_top;
  r.pad_bottom = s.pad_bottom;
  r.pad_left = s.pad_left;
  r.pad_right = s.pad_right;
  r.int8_dot = device.int8_dot;
  r.has_sve2 = device.has_sve2;
  return r;
}

}  // namespace

const char* ConvImplName(ConvImpl impl) {
  switch (impl) {
    case ConvImpl::kDepthwise:
      return "depthwise";
    case ConvImpl::kWinograd:
      return "winograd";
    case ConvImpl::kDirect:
      return "direct";
    case ConvImpl::kGemmLike:
      return "gemm_like";
  }
  return "";
}

// Reads dims and vectors by index without checking their sizes, so CheckConvParam has to pass
// first, as both callers in ConvCompute arrange.
ConvChoiceShape ConvChoiceShapeOf(const operators::ConvParam& param) {
  const DDim& f = param.filter->dims();
  const DDim& x = param.x->dims();
  const std::vector<int32_t>& pads = *param.paddings;
  const std::vector<int32_t>& dils = *param.dilations;
  ConvChoiceShape s;
  s.oc = Low32(f[0]);
  // Filter dim 1 counts input channels per group: a 32x1x3x3 filter with 32 groups gives ic = 32,
  // equal to oc and groups, which is the depthwise pattern.
  s.ic = WrapMul(Low32(f[1]), param.groups);
  s.kh = Low32(f[2]);
  s.kw = Low32(f[3]);
  s.stride_h = param.strides[0];
  s.stride_w = param.strides[1];
  s.dilation_h = dils[0];
  s.dilation_w = dils[1];
  s.groups = param.groups;
  s.pad_top = pads[0];
  s.pad_bottom = pads[1];
  s.pad_left = pads[2];
  s.pad_right = pads[3];
  s.in_c = Low32(x[1]);
  s.in_h = Low32(x[2]);
  s.in_w = Low32(x[3]);
  s.out_c = Low32(param.output->dims()[1]);
  return s;
}

ConvDevice ConvDeviceOf(const DeviceInfo& info) {
  ConvDevice d;
  d.int8_dot = info.has_int8_dot_support();
  d.has_sve2 = info.has_sve2();
  return d;
}

// Tests one implementation on its own, whichever other rules hold; the order of preference lives
// in ChooseConvImpl.
bool ConvImplAdmits(ConvImpl impl, PrecisionType precision, const ConvChoiceShape& s,
                    const ConvDevice& device) {
  const bool int8 = IsInt8(precision);
  const bool no_dilation = s.dilation_h == 1 && s.dilation_w == 1;
  const bool symmetric = s.pad_top == s.pad_bottom && s.pad_left == s.pad_right;
  const bool square3 = s.kw == 3 && s.kh == s.kw;
  // The 8-bit Winograd and direct rules are rows of the int8 routine table
  // (either Winograd tile, whatever the output size).
  if (int8 && (impl == ConvImpl::kWinograd || impl == ConvImpl::kDirect)) {
    const ConvInt8Run run = Int8RunOf(s, device);
    return impl == ConvImpl::kDirect
               ? conv_int8_routine_admits(ConvInt8Routine::kDirect3x3s2, run)
               : conv_int8_routine_admits(ConvInt8Routine::kWinogradF4x3, run) ||
                     conv_int8_routine_admits(ConvInt8Routine::kWinogradF2x3, run);
  }
  switch (impl) {
    case ConvImpl::kDepthwise:
      // The first two equalities mean one filter per channel. Float takes uneven paddings such as
      // 0, 1, 0, 1, while int8 needs top = bottom, left = right and top = left, so 1, 1, 1, 1
      // passes and 1, 1, 2, 2 does not.
      return s.ic == s.groups && s.ic == s.oc && s.kh == s.kw && s.stride_h == s.stride_w &&
             no_dilation && (s.kh == 3 || s.kh == 5) && (s.stride_h == 1 || s.stride_h == 2) &&
             (!int8 || (symmetric && s.pad_top == s.pad_left));
    case ConvImpl::kWinograd:
      return square3 && s.groups == 1 && s.stride_h == 1 && s.stride_w == 1 && no_dilation;
    case ConvImpl::kDirect:
      return square3 && s.groups == 1 && s.stride_h == 2 && s.stride_w == 2 && no_dilation;
    case ConvImpl::kGemmLike:
      // GEMM-like accepts every shape, so the choice always ends somewhere, and a kernel of this
      // kind is never replaced by ReInitWhenNeeded.
      return true;
  }
  return false;
}

// Order decides where rules overlap: a float 3x3 stride 1 convolution with one channel and one
// group meets both the depthwise and the Winograd rule, and depthwise wins because it is asked
// first.
ConvImpl ChooseConvImpl(PrecisionType precision, const ConvChoiceShape& s,
                        const ConvDevice& device) {
  if (ConvImplAdmits(ConvImpl::kDepthwise, precision, s, device)) return ConvImpl::kDepthwise;
  if (ConvImplAdmits(ConvImpl::kWinograd, precision, s, device)) return ConvImpl::kWinograd;
  if (ConvImplAdmits(ConvImpl::kDirect, precision, s, device)) {
    // Float: direct only while the filter is small against the input
    // (32-bit products, as the sizes are compared).
    if (IsInt8(precision) ||
        WrapMul(s.in_c, s.out_c) < WrapMul(4, WrapMul(s.in_h, s.in_w))) {
      // With 64 channels in and out, 4096 is below 4 * 56 * 56 = 12544 and float takes the direct
      // form. At 32x32 the right side is 4096 too, the strict test fails and the choice falls
      // through to GEMM-like.
      return ConvImpl::kDirect;
    }
  }
  return ConvImpl::kGemmLike;
}

// Ranks and vector lengths are tested first because the later lines index into them. A failed
// CHECK is fatal, so code after this call may index the dims without testing again.
void CheckConvParam(const operators::ConvParam& param) {
  const DDim& x = param.x->dims();
  const DDim& f = param.filter->dims();
  const DDim& out = param.output->dims();
  CHECK_EQ(x.size(), 4) << "conv input must have 4 dims";
  CHECK_EQ(f.size(), 4) << "conv weights dims size must = 4";
  CHECK_EQ(out.size(), 4) << "conv output must have 4 dims";
  CHECK_EQ(param.strides.size(), 2) << "conv needs two strides";
  CHECK_EQ(param.paddings->size(), 4) << "conv needs four paddings";
  CHECK_EQ(param.dilations->size(), 2) << "conv needs two dilations";
  CHECK_EQ(x[1], f[1] * param.groups) << "conv input channels must be filter channels x groups";
  CHECK_EQ(out[1], f[0]) << "conv output channels must be the filter's";
  CHECK_EQ(f[0] % param.groups, 0) << "conv output channels must be a multiple of groups";
  if (param.bias != nullptr) {
    CHECK_EQ(param.bias->numel(), f[0]) << "conv bias must hold one value per output channel";
  }
  CHECK_GT(out[2], 0) << "conv output height must be positive";
  CHECK_GT(out[3], 0) << "conv output width must be positive";
  for (int32_t pad : *param.paddings) CHECK_GE(pad, 0) << "conv paddings must not be negative";
  for (int32_t d : *param.dilations) CHECK_GT(d, 0) << "conv dilations must be positive";
  CHECK(param.residual_data == nullptr) << "the ARM convolution fuses no residual input";
  CHECK(param.fuse_elementwise_op_type.empty() && param.second_x == nullptr)
      << "the ARM convolution fuses no element-wise operation";
}

// active_type counts only when has_active is set, so a leftover type on an inactive parameter
// passes. Identity passes too, whether or not the list names it.
void CheckConvActivation(const operators::ActivationParam& act,
                         std::initializer_list<ActivationType> fused, const char* impl) {
  const bool fused_activation_supported =
      !act.has_active || act.active_type == ActivationType::kIdentity ||
      std::find(fused.begin(), fused.end(), act.active_type) != fused.end();
  CHECK(fused_activation_supported) << "the " << impl << " convolution does not fuse activation "
                                    << static_cast<int>(act.active_type);
}

void CheckConvWriterActivation(const operators::ActivationParam& act, const char* impl) {
  CheckConvActivation(act,
                      {ActivationType::kRelu, ActivationType::kRelu6, ActivationType::kLeakyRelu,
                       ActivationType::kHardSwish},
                      impl);
}

template <>
std::unique_ptr<KernelBase> CreateConvImpl<PrecisionType::kFloat, PrecisionType::kFloat>(
    ConvImpl impl) {
  using GemmLike = GemmLikeConv<PrecisionType::kFloat, PrecisionType::kFloat>;
  using Direct = DirectConv<PrecisionType::kFloat, PrecisionType::kFloat>;
  using Depthwise = DepthwiseConv<PrecisionType::kFloat, PrecisionType::kFloat>;
  using Winograd = WinogradConv<PrecisionType::kFloat, PrecisionType::kFloat>;
  switch (impl) {
    case ConvImpl::kDirect:
      return std::unique_ptr<KernelBase>(new Direct());
    case ConvImpl::kDepthwise:
      return std::unique_ptr<KernelBase>(new Depthwise());
    case ConvImpl::kWinograd:
      return std::unique_ptr<KernelBase>(new Winograd());
    case ConvImpl::kGemmLike:
      return std::unique_ptr<KernelBase>(new GemmLike());
  }
  return nullptr;
}

namespace {

// The 8-bit implementation of a choice.
template <PrecisionType Out>
std::unique_ptr<KernelBase> CreateInt8ConvImpl(ConvImpl impl) {
  switch (impl) {
    case ConvImpl::kDirect:
      return std::unique_ptr<KernelBase>(new DirectConv<PrecisionType::kInt8, Out>());
    case ConvImpl::kWinograd:
      return std::unique_ptr<KernelBase>(new WinogradConv<PrecisionType::kInt8, Out>());
    case ConvImpl::kDepthwise:
      return std::unique_ptr<KernelBase>(new DepthwiseConv<PrecisionType::kInt8, Out>());
    case ConvImpl::kGemmLike:
      return std::unique_ptr<KernelBase>(new GemmLikeConv<PrecisionType::kInt8, Out>());
  }
  return nullptr;
}

}  // namespace

// Function templates cannot be partially specialised, so the two 8-bit pairs are full
// specialisations that share CreateInt8ConvImpl and differ just in the output type.
template <>
std::unique_ptr<KernelBase> CreateConvImpl<PrecisionType::kInt8, PrecisionType::kFloat>(
    ConvImpl impl) {
  return CreateInt8ConvImpl<PrecisionType::kFloat>(impl);
}

template <>
std::unique_ptr<KernelBase> CreateConvImpl<PrecisionType::kInt8, PrecisionType::kInt8>(
    ConvImpl impl) {
  return CreateInt8ConvImpl<PrecisionType::kInt8>(impl);
}

// The checks run before ConvChoiceShapeOf indexes the dims and before an implementation reads
// filter or bias. EnsureArmContext must be called while this object still owns the context, since
// the move into CreateImpl leaves context_ empty.
template <PrecisionType In, PrecisionType Out>
void ConvCompute<In, Out>::PrepareForRun() {
  const operators::ConvParam& param = this->Param();
  CHECK(this->context_) << "the convolution kernel has no context";
  this->EnsureArmContext();
  CheckConvParam(param);
  if (In == PrecisionType::kFloat) {
    // The model supplies the filter and bias: they must hold float data
    // before any implementation repacks or reads them.
    CheckHolds<float>(param.filter, "conv Filter");
  } else {
    CheckHolds<int8_t>(param.filter, "conv Filter");
  }
  if (param.bias != nullptr) CheckHolds<float>(param.bias, "conv Bias");
  impl_kind_ = ChooseConvImpl(In, ConvChoiceShapeOf(param), ConvDeviceOf(DeviceInfo::Global()));
  CreateImpl(std::move(this->context_));
  checked_input_dims_ = param.x->dims();
  this->first_launch_ = false;
}

// Assigning impl_ destroys a previous implementation together with what it had prepared; the new
// one starts again from this kernel's own parameters. Context and parameters must be set before
// the implementation's PrepareForRun.
template <PrecisionType In, PrecisionType Out>
void ConvCompute<In, Out>::CreateImpl(std::unique_ptr<KernelContext> ctx) {
  impl_ = CreateConvImpl<In, Out>(impl_kind_);
  impl_->SetContext(std::move(ctx));
  impl_->SetParam(this->Param());
  impl_->PrepareForRun();
}

// Equal dims skip the checks and the choice. A float 3x3 stride 2 kernel with 16 input and 32
// output channels, chosen as direct at 64x64, stays direct at 8x8: there 512 < 256 is false, but
// ConvImplAdmits leaves the size test out, which saves a rebuild.
template <PrecisionType In, PrecisionType Out>
void ConvCompute<In, Out>::ReInitWhenNeeded() {
  CHECK(impl_);
  const operators::ConvParam& param = this->Param();
  if (param.x->dims() != checked_input_dims_) {
    CheckConvParam(param);
    const ConvChoiceShape shape = ConvChoiceShapeOf(param);
    const ConvDevice device = ConvDeviceOf(DeviceInfo::Global());
    if (!ConvImplAdmits(impl_kind_, In, shape, device)) {
      impl_kind_ = ChooseConvImpl(In, shape, device);
      VLOG(4) << "conv chooses " << ConvImplName(impl_kind_) << " again for input "
              << param.x->dims().ToString();
      // Contexts hold no state: the new implementation gets a fresh one.
      CreateImpl(KernelContextFactory::Global().NewContext(TargetType::kARM));
    }
    checked_input_dims_ = param.x->dims();
  }
  impl_->ReInitWhenNeeded();
}

template <PrecisionType In, PrecisionType Out>
void ConvCompute<In, Out>::Run() {
  CHECK(impl_);
  if (In == PrecisionType::kFloat) {
    CheckHolds<float>(this->Param().x, "conv Input");
  } else {
    CheckHolds<int8_t>(this->Param().x, "conv Input");
  }
  impl_->Run();
}

// The member functions are defined in this file, so other files can link against these three pairs
// only. Each needs its CreateConvImpl specialisation above.
template class ConvCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
template class ConvCompute<PrecisionType::kInt8, PrecisionType::kFloat>;
template class ConvCompute<PrecisionType::kInt8, PrecisionType::kInt8>;

MORVIK_REGISTER_KERNELS(conv_compute) {
  using FloatConv = ConvCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
  using Int8Conv = ConvCompute<PrecisionType::kInt8, PrecisionType::kInt8>;
  using Int8FloatConv = ConvCompute<PrecisionType::kInt8, PrecisionType::kFloat>;
  const KernelBindingType t = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<FloatConv>("conv2d", "def", {t, t, t, t, t, t});
  RegisterArmKernel<FloatConv>("depthwise_conv2d", "def", {t, t, t, t, t});
  // For each operator, int8_out and fp32_out differ in the last binding alone, which matches the
  // Out type of the kernel class.
  RegisterArmKernel<Int8Conv>("conv2d", "int8_out", {i8, i8, t, t, i8, i8});
  RegisterArmKernel<Int8FloatConv>("conv2d", "fp32_out", {i8, i8, t, t, i8, t});
  RegisterArmKernel<Int8Conv>("depthwise_conv2d", "int8_out", {i8, t, t, i8, i8});
  RegisterArmKernel<Int8FloatConv>("depthwise_conv2d", "fp32_out", {i8, t, t, i8, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

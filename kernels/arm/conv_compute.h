// The ARM convolution kernel of "conv2d" and "depthwise_conv2d". It computes
// nothing itself: at its first launch it chooses an implementation kernel
// from the filter, strides, dilations and groups (and, for the direct
// form, the input size), hands it its context and a private copy of the
// parameters, and forwards every re-initialisation and run to it.
//
// Before choosing, and again whenever the input dims change, it checks what
// every implementation relies on (ranks, channel counts, paddings not
// negative, no fused element-wise operation). The shared paddings may change
// with the input size; when the chosen implementation's conditions no
// longer hold, it chooses again.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "api/morvik_activation.h"
#include "core/device_info.h"
#include "core/dim.h"
#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

enum class ConvImpl { kDepthwise, kWinograd, kDirect, kGemmLike };
const char* ConvImplName(ConvImpl impl);

// What the choice reads, as 32-bit values (the low half of each extent):
// oc, kh, kw from the filter, ic = filter dim 1 * groups; in_c, in_h, in_w
// from dims 1 to 3 of the input and out_c from dim 1 of the output.
struct ConvChoiceShape {
  int oc, ic, kh, kw;
  int stride_h, stride_w;
  int dilation_h, dilation_w;
  int groups;
  int pad_top, pad_bottom, pad_left, pad_right;
  int in_c, in_h, in_w, out_c;
};
ConvChoiceShape ConvChoiceShapeOf(const operators::ConvParam& param);

// The device facts of the 8-bit choice: the int8 dot-product feature
// (DeviceInfo::has_int8_dot_support, every core of the device) and SVE2.
struct ConvDevice {
  bool int8_dot{false};
  bool has_sve2{false};
};
ConvDevice ConvDeviceOf(const DeviceInfo& info);

// The first rule that holds, for a float (kFloat) or 8-bit (kInt8) input:
//   float: depthwise 3x3 / 5x5 stride 1 or 2; Winograd 3x3 stride 1; direct
//          3x3 stride 2 when in_c * out_c < 4 * in_h * in_w; else GEMM-like.
//   int8:  the same without the size test, each requiring symmetric
//          paddings (depthwise: all four equal), and direct and Winograd a
//          device without the dot-product instructions or SVE2.
ConvImpl ChooseConvImpl(PrecisionType precision, const ConvChoiceShape& shape,
                        const ConvDevice& device);
// Whether `impl` may still compute the convolution: its rule holds, the
// float direct size test excepted (a size preference, not a condition).
bool ConvImplAdmits(ConvImpl impl, PrecisionType precision, const ConvChoiceShape& shape,
                    const ConvDevice& device);

// Fatal unless the convolution is one every implementation computes:
// 4-dim input, filter and output, input channels = filter dim 1 * groups,
// output channels = filter dim 0 and a multiple of groups, one bias value
// per output channel, positive output
// extents, paddings not negative, dilations positive, and none of the fused
// element-wise fields set.
void CheckConvParam(const operators::ConvParam& param);
// Fatal unless the fused activation is none or one of `fused` (what the
// implementation `impl` applies).
void CheckConvActivation(const operators::ActivationParam& act,
                         std::initializer_list<ActivationType> fused, const char* impl);
// The same for the activations the shared float output writers fuse (relu,
// relu6, leaky_relu, hard_swish): those of the direct, GEMM-like and
// Winograd implementations.
void CheckConvWriterActivation(const operators::ActivationParam& act, const char* impl);

// The implementation kernel of a choice; the one place that maps choices to
// classes.
template <PrecisionType In, PrecisionType Out>
std::unique_ptr<KernelBase> CreateConvImpl(ConvImpl impl);

template <PrecisionType In, PrecisionType Out>
class ConvCompute : public ArmKernel<operators::ConvParam, In> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  // The implementation chosen; meaningful after the first launch.
  ConvImpl impl_kind() const { return impl_kind_; }
  KernelBase* impl() const { return impl_.get(); }

 private:
  // Creates and prepares the implementation of impl_kind_ with `ctx` and a
  // copy of the parameters.
  void CreateImpl(std::unique_ptr<KernelContext> ctx);

  std::unique_ptr<KernelBase> impl_;
  ConvImpl impl_kind_{ConvImpl::kGemmLike};
  DDim checked_input_dims_;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

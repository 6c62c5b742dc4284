// Parameter records of the operators: what an operator binds at attach time
// and every candidate kernel receives a copy of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_activation.h"
#include "core/tensor.h"
#include "core/variable.h"

namespace morvik {
namespace zent {
namespace operators {

// Base of every parameter record.
struct ParamBase {};

// ===========================================================================
// Shared pieces: the int8 block and helpers used by several families.

// The int8 block of the convolution, pooling, fully connected, mul and
// matmul records, which derive from it; ReadInt8Block (operators/
// op_binding.h) fills it at attach time.
struct Int8ParamBase : ParamBase {
  // The model marks the operator for int8 kernels.
  bool enable_int8{false};
  // Quantisation scale of the main input.
  float input_scale{1.f};
  // Scales of the weights: one per output channel, or one.
  std::vector<float> weight_scale;
  // Quantisation scale of the output.
  float output_scale{1.f};
  // Quantisation bit width.
  int32_t bit_length{8};
};
// (end of section shared)



// ===========================================================================
// Activations, convolution, transposed convolution, pooling.

// An element-wise activation, and the fused-activation block of the
// convolution family. Every default comes from the member initialisers, so
// an embedded block starts with the same values.
struct ActivationParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  ActivationType active_type{ActivationType::kIdentity};
  // An activation is fused into the operator embedding the block.
  bool has_active{false};
  float leaky_relu_alpha{0.f};
  // Clip of relu_clipped, and of a relu6 fused into a convolution.
  float relu_clipped_coef{6.f};
  std::string prelu_mode{"channel"};
  const TensorZent* prelu_alpha{nullptr};
  // Beta of the swish operator.
  float swish_beta{1.f};
  float hard_sigmoid_slope{0.2f};
  float hard_sigmoid_offset{0.5f};
  float hard_swish_threshold{6.f};
  float hard_swish_scale{6.f};
  float hard_swish_offset{3.f};
  // Scale of a swish fused into a convolution.
  float swish_scale{6.f};
  float thresholded_relu_threshold{1.f};
  float elu_alpha{1.f};
  // Threshold of the relu6 operator; mish keeps its threshold here too.
  float relu6_threshold{6.f};
  bool gelu_approximate{false};
  float softplus_beta{1.f};
  float softplus_threshold{20.f};
};

// Convolution and transposed convolution. `paddings` (begin and end per
// spatial dimension: top, bottom, left, right in 2-D) and `dilations` are
// shared with the kernels' copies, so the padding resolution of the shape
// inference reaches the kernels. The int8 block's weight_scale holds the
// filter's scales.
struct ConvParam : Int8ParamBase {
  const TensorZent* x{nullptr};
  // Dimension 0: output channels; dimensions 2 on: the kernel's extents.
  const TensorZent* filter{nullptr};
  const TensorZent* bias{nullptr};
  const TensorZent* residual_data{nullptr};
  // Second operand of a fused element-wise operation.
  const TensorZent* second_x{nullptr};
  TensorZent* output{nullptr};
  std::vector<int32_t> strides{1, 1};
  std::shared_ptr<std::vector<int32_t>> paddings;
  int32_t groups{1};
  std::shared_ptr<std::vector<int32_t>> dilations;
  bool fuse_relu{false};
  bool fuse_sigmoid{false};
  bool fuse_tanh{false};
  bool fuse_swish{false};
  bool fuse_abs{false};
  std::string data_format{"Anylayout"};
  ActivationParam activation_param;
  std::string fuse_elementwise_op_type;
  // Transposed convolution only.
  std::vector<int32_t> output_size;
  std::vector<int32_t> output_padding;
  // Passed to the kernels unchanged.
  std::string scale_activation_type;
};

// Pooling. `paddings` (top, bottom, left, right) is shared with the
// kernels' copies; `ksize` is not: the window derived under global pooling
// stays in the operator's record. The int8 block is not set by the pooling
// operator.
struct PoolParam : Int8ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  // Index output of max pooling with index; bound by another operator.
  TensorZent* mask{nullptr};
  std::string pooling_type;
  std::vector<int32_t> ksize;
  bool global_pooling{false};
  std::vector<int32_t> strides{1, 1};
  std::shared_ptr<std::vector<int32_t>> paddings;
  bool exclusive{true};
  // `ksize` is the output size instead of the window.
  bool adaptive{false};
  bool ceil_mode{false};
  bool use_quantizer{false};
  std::string padding_algorithm{"EXPLICIT"};
  std::string data_format{"AnyLayout"};
};
// (end of section conv)



// ===========================================================================
// Fully connected, matrix products, scale, softmax, batch norm, element-wise,
// concat and split, transpose.
// (end of section dense)



// ===========================================================================
// Reshape and shape utilities: reshape, argmax, pad2d, calibration, expand,
// squeeze and unsqueeze, stack, cast, range, reduce.
// (end of section shape)



// ===========================================================================
// Detection, vision and constants: box coder, multiclass NMS, fill constant,
// shuffle channel, YOLO box, interpolation, prior box, fake quantisation,
// affine channel and affine grid.
// (end of section detection)



// ===========================================================================
// Feed and fetch.

// "feed": entry `col` of the feed list goes to `out`.
struct FeedParam : ParamBase {
  std::vector<TensorZent>* feed_list{nullptr};
  TensorZent* out{nullptr};
  int32_t col{0};
};

// "fetch": `input` goes to entry `col` of the fetch list.
struct FetchParam : ParamBase {
  const TensorZent* input{nullptr};
  std::vector<TensorZent>* fetch_list{nullptr};
  int32_t col{0};
};
// (end of section io)



// ===========================================================================
// Operators of later families.
// (end of section later)



}  // namespace operators
}  // namespace zent
}  // namespace morvik

// Parameter records of the operators: what an operator binds at attach time
// and every candidate kernel receives a copy of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

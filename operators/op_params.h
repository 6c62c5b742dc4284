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

// reshape, reshape2 (also filled by the flatten operators).
struct ReshapeParam : ParamBase {
  const TensorZent* x{nullptr};
  // "ShapeTensor": one extent per tensor.
  std::vector<const TensorZent*> shape_tensor_vct;
  // "Shape": every extent.
  const TensorZent* shape_tensor{nullptr};
  std::vector<int> shape_vct;
  TensorZent* output{nullptr};
  TensorZent* xshape{nullptr};
  bool inplace{false};
};

// arg_max.
struct ArgmaxParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  int Axis{0};
  // Index element type as a variable-type code: 2 int32, 3 or -1 int64.
  int dtype{-1};
  bool keepdims{false};
};

// pad2d (also filled by pad3d).
struct Pad2dParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  // Before and after the height axis, then before and after the width axis.
  std::vector<int> paddings{0, 0, 0, 0};
  std::string mode{"constant"};
  float pad_value{0.f};
  std::string data_format{"NCHW"};
};

// calib, calib_once.
struct CalibParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorZent* output{nullptr};
  float scale{1.f};
};

// calib_inplace: output is the input tensor.
struct CalibInplaceParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorZent* output{nullptr};
  float scale{1.f};
};

// expand. The repeat counts in force: ExpandTimes when bound, else one per
// tensor of expand_times_tensor, else expand_times.
struct ExpandParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* ExpandTimes{nullptr};
  std::vector<const TensorZent*> expand_times_tensor;
  TensorZent* Out{nullptr};
  std::vector<int> expand_times;
};

// expand_as.
struct ExpandAsParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Target{nullptr};
  TensorZent* Out{nullptr};
};

// squeeze, squeeze2.
struct SqueezeParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* XShape{nullptr};
  // Empty: every axis of extent 1.
  std::vector<int> axes;
  bool inplace{false};
};

// unsqueeze, unsqueeze2. The positions: axes when not empty, else the
// values of axes_tensor, else one per tensor of axes_tensor_vct.
struct UnsqueezeParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* XShape{nullptr};
  std::vector<int> axes;
  const TensorZent* axes_tensor{nullptr};
  std::vector<const TensorZent*> axes_tensor_vct;
  bool inplace{false};
};

// stack.
struct StackParam : ParamBase {
  std::vector<const TensorZent*> X;
  TensorZent* Out{nullptr};
  // Position of the new axis in the output; negative counts from its end.
  int axis{0};
};

// cast. Element types as variable-type codes: 0 bool, 2 int32, 3 int64,
// 5 float32, 20 uint8, 21 int8.
struct CastParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  int out_dtype{2};
  int in_dtype{2};
};

// range: one-element Start, End and Step tensors of one element type.
struct RangeParam : ParamBase {
  const TensorZent* Start{nullptr};
  const TensorZent* End{nullptr};
  const TensorZent* Step{nullptr};
  TensorZent* Out{nullptr};
};

// reduce_sum, reduce_prod, reduce_max, reduce_min, reduce_all, reduce_any,
// reduce_mean.
struct ReduceParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  // As the model states them: negative axes count from the end.
  std::vector<int> dim{0};
  bool keep_dim{false};
  bool reduce_all{false};
};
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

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

// fc: the input flattened to a matrix at in_num_col_dims, times w, plus an
// optional bias and a fused activation named by activation_type.
struct FcParam : Int8ParamBase {
  TensorZent* input{nullptr};
  // Rows = flattened input columns; columns = output features, plus 4
  // padding columns when padding_weights.
  TensorZent* w{nullptr};
  TensorZent* bias{nullptr};  // {1, N} or {N}; optional
  TensorZent* prelu_alpha{nullptr};
  TensorZent* output{nullptr};
  DDim in_mat_dims;  // {rows, columns} of the flattened input
  DDim w_dims;       // w's dims at attach time
  int32_t in_num_col_dims{1};
  std::string activation_type;
  bool padding_weights{false};
  std::string prelu_mode{"channel"};
  std::string op_type{"mul"};  // "mul", "matmul" or "matmul_v2"
  float alpha{6.f};            // relu6 clip
};

// bmm: {B, M, K} x {B, K, N}.
struct BmmParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
};

// mul: x flattened at x_num_col_dims times y flattened at y_num_col_dims;
// weight_scale holds the scales of y.
struct MulParam : Int8ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* y{nullptr};
  TensorZent* output{nullptr};
  int32_t x_num_col_dims{1};
  int32_t y_num_col_dims{1};
};

// matmul: product of the last two dimensions, optionally transposed, times
// alpha; batch dimensions from the operand of higher rank. weight_scale
// holds the scales of Y.
struct MatMulParam : Int8ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
  bool transpose_X{false};
  bool transpose_Y{false};
  float alpha{1.f};
};

// scale: x * scale + bias (bias_after_scale) or (x + bias) * scale, then an
// optional fused "relu", "relu6" or "leaky_relu".
struct ScaleParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  float scale{1.f};
  float bias{0.f};
  bool bias_after_scale{true};
  std::string activation_type;
  bool has_activation{false};
  float alpha{6.f};  // relu6 clip or leaky_relu slope
  bool fuse_scaleact{false};
  float scale1{1.f};
  float bias1{0.f};
};

// softmax along axis (negative counts from the end).
struct SoftmaxParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  int32_t axis{-1};
  bool eleminate_success{false};  // x viewed as its first two dimensions
};

// batch_norm and sync_batch_norm, NCHW. The four statistics outputs are
// bound only when not is_test.
struct BatchNormParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* bias{nullptr};
  TensorZent* scale{nullptr};
  TensorZent* mean{nullptr};
  TensorZent* variance{nullptr};
  TensorZent* y{nullptr};
  TensorZent* mean_out{nullptr};
  TensorZent* variance_out{nullptr};
  TensorZent* saved_mean{nullptr};
  TensorZent* saved_variance{nullptr};
  bool is_test{true};
  bool use_global_stats{false};
  float epsilon{0.f};   // always set by attaching
  float momentum{0.f};  // always set by attaching
  DataLayoutType data_layout{DataLayoutType::kNCHW};
};

// The nine two-operand element-wise types; Y is aligned to X (or X to Y)
// from dimension axis, -1 aligning the trailing dimensions.
struct ElementwiseParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
  int32_t axis{-1};
  bool fuse_scale{false};
  float scale{1.f};
  float bias{0.f};
  float alpha{6.f};
};

// concat of x along axis; axis_tensor's first int32 value replaces axis.
struct ConcatParam : ParamBase {
  std::vector<TensorZent*> x;
  TensorZent* output{nullptr};
  int32_t axis{0};
  TensorZent* axis_tensor{nullptr};
};

// split of x along axis into num equal parts, or into parts of the extents
// in sections (one may be -1), or of the first int32 values of
// sections_tensor_list.
struct SplitParam : ParamBase {
  TensorZent* x{nullptr};
  std::vector<TensorZent*> output;
  TensorZent* axis_tensor{nullptr};
  std::vector<TensorZent*> sections_tensor_list;
  int32_t axis{-1};
  int32_t num{0};
  std::vector<int32_t> sections;
};

// transpose and transpose2: output axis i is input axis axis[i].
struct TransposeParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  TensorZent* xshape{nullptr};  // transpose2 only: {0, dims of x...}
  std::vector<int32_t> axis;
  bool use_mkldnn{false};
  std::string data_format{"AnyLayout"};
};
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
// box_coder: target boxes encoded against prior boxes, or offsets decoded.
struct BoxCoderParam : ParamBase {
  const TensorZent* prior_box{nullptr};      // "PriorBox", [M, 4]
  const TensorZent* prior_box_var{nullptr};  // optional "PriorBoxVar", as PriorBox
  const TensorZent* target_box{nullptr};     // "TargetBox"
  TensorZent* proposals{nullptr};            // "OutputBox"
  std::string code_type{"encode_center_size"};
  bool box_normalized{true};
  // Decoding: 0 pairs the target boxes' second dim with the priors, 1 the first.
  int32_t axis{0};
  std::vector<float> variance;
};

// multiclass_nms, multiclass_nms2, multiclass_nms3. The kernel sizes Out,
// Index and NmsRoisNum on every run.
struct MulticlassNmsParam : ParamBase {
  const TensorZent* bboxes{nullptr};  // "BBoxes"
  const TensorZent* scores{nullptr};  // "Scores"
  TensorZent* out{nullptr};           // "Out"
  TensorZent* index{nullptr};         // optional "Index"
  int32_t background_label{0};
  float score_threshold{0.f};
  int32_t nms_top_k{0};
  float nms_threshold{0.3f};
  float nms_eta{1.f};
  int32_t keep_top_k{0};  // always read from the model
  bool normalized{true};
  const TensorZent* rois_num{nullptr};  // optional "RoisNum"
  TensorZent* nms_rois_num{nullptr};    // optional "NmsRoisNum"
};

// fill_constant. `dtype` is a stored variable-type code (5: float32).
struct FillConstantParam : ParamBase {
  int32_t dtype{5};
  std::vector<int64_t> shape;
  TensorZent* shape_tensor{nullptr};  // optional "ShapeTensor": one extent per element
  TensorZent* value_tensor{nullptr};  // optional "ValueTensor": one element, replaces value
  std::vector<TensorZent*> shape_tensor_list;  // optional "ShapeTensorList": one extent each
  float value{0.f};
  bool force_cpu{false};
  TensorZent* out{nullptr};  // "Out"
};

// fill_constant_batch_size_like: `shape` with entry output_dim_idx replaced
// by the batch size of `input`.
struct FillConstantBatchSizeLikeParam : ParamBase {
  TensorZent* input{nullptr};  // "Input"
  TensorZent* out{nullptr};    // "Out"
  std::vector<int32_t> shape;
  int32_t input_dim_idx{0};
  int32_t output_dim_idx{0};
  int32_t dtype{5};
  float value{0.f};
};

// shuffle_channel. Small enough for the kernel holder's in-place storage.
struct ShuffleChannelParam : ParamBase {
  TensorZent* X{nullptr};    // "X"
  TensorZent* Out{nullptr};  // "Out"
  int32_t group{1};          // always read from the model
};

// yolo_box: X is [N, anchor_num * (5 + class_num), H, W], ImgSize [N, 2].
struct YoloBoxParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* ImgSize{nullptr};
  TensorZent* Boxes{nullptr};
  TensorZent* Scores{nullptr};
  std::vector<int32_t> anchors;  // width, height pairs
  int32_t class_num{0};
  float conf_thresh{0.f};
  int32_t downsample_ratio{0};
  bool clip_bbox{true};
  float scale_x_y{1.f};
};

// nearest_interp, bilinear_interp and their _v2 forms. The output size comes
// from SizeTensor, else OutSize, else a scale, else out_h/out_w.
struct InterpolateParam : ParamBase {
  TensorZent* X{nullptr};        // "X", NCHW
  TensorZent* OutSize{nullptr};  // optional "OutSize": height, width
  TensorZent* Out{nullptr};      // "Out"
  std::vector<TensorZent*> SizeTensor;  // optional: first value of each is height, width
  TensorZent* Scale{nullptr};           // optional "Scale", float
  float scale{0.f};                     // v2: the first entry of scale_values
  std::vector<float> scale_values;      // v2 only: height factor, width factor
  int32_t out_h{-1};
  int32_t out_w{-1};
  bool align_corners{true};
  int32_t align_mode{1};
  std::string interp_method{"Nearest"};  // as stored; kernels go by op type
};

// prior_box; also the base of the density variant's record. The kernel
// sizes Boxes and Variances.
struct PriorBoxParam : ParamBase {
  TensorZent* input{nullptr};      // "Input": feature map, NCHW
  TensorZent* image{nullptr};      // "Image": network input, NCHW
  TensorZent* boxes{nullptr};      // "Boxes"
  TensorZent* variances{nullptr};  // "Variances"
  bool flip{true};
  bool clip{true};
  std::vector<float> min_sizes;
  std::vector<float> max_sizes;
  std::vector<float> aspect_ratios;
  std::vector<float> variance_values;  // attribute "variances"
  int32_t img_w{0};  // with img_h, when both non-zero, replaces Image's size
  int32_t img_h{0};
  float step_w{0.f};  // with step_h, when both non-zero, the cell distances
  float step_h{0.f};
  float offset{0.5f};
  int32_t prior_num{0};        // density variant only
  bool flatten_to_2d{false};   // density variant only
  std::vector<std::string> order;
  bool min_max_aspect_ratios_order{false};
};

// density_prior_box: the prior-box record with the dense boxes' sizes,
// ratios and one density per fixed size.
struct DensityPriorBoxParam : PriorBoxParam {
  std::vector<float> fixed_sizes;
  std::vector<float> fixed_ratios;
  std::vector<int> density_sizes;
};

// decode_bboxes: "Loc" holds batch_num x num_priors boxes, "Prior" the
// num_priors prior boxes followed by their variances.
struct DecodeBboxesParam : ParamBase {
  const TensorZent* loc_data{nullptr};    // "Loc"
  const TensorZent* prior_data{nullptr};  // "Prior"
  TensorZent* bbox_data{nullptr};         // "Bbox"
  int32_t batch_num{0};
  int32_t num_priors{0};
  int32_t num_loc_classes{0};
  int32_t background_label_id{0};
  bool share_location{true};
  bool variance_encoded_in_target{false};
  std::string code_type;
};

// fake_quantize_moving_average_abs_max and the other fake quantisers.
struct FakeQuantizeMovingAvgMaxAbsParam : ParamBase {
  const TensorZent* x{nullptr};         // "X"
  const TensorZent* in_scale{nullptr};  // "InScale"
  TensorZent* out{nullptr};             // "Out"
  TensorZent* out_scale{nullptr};       // "OutScale"
  int32_t bit_length{8};                // always read from the model
};

// fake_dequantize_max_abs.
struct FakeDequantizeMaxAbsParam : ParamBase {
  const TensorZent* x{nullptr};         // "X"
  const TensorZent* in_scale{nullptr};  // "Scale"
  TensorZent* out{nullptr};             // "Out"
  float max_range{0.f};                 // always read from the model
};

// affine_channel: per-channel scale and bias of a 4-D tensor.
struct AffineChannelParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Scale{nullptr};  // [C]
  const TensorZent* Bias{nullptr};   // [C]
  std::string data_layout{"NCHW"};   // or "NHWC"
  TensorZent* Out{nullptr};
};

// affine_grid: Theta [N, 2, 3] to a sampling grid [N, H, W, 2].
struct AffineGridParam : ParamBase {
  const TensorZent* X{nullptr};  // "Theta"
  std::vector<int32_t> output_shape;  // {batch, channels, H, W}, or empty
  const TensorZent* OutputShape{nullptr};  // int32, the same four values
  TensorZent* Out{nullptr};                // "Output"
  bool align_corners{true};
};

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

// flatten_contiguous_range: axes start_axis .. stop_axis (inclusive,
// negative counting from the end) merge into one.
struct FlattenContiguousRangeParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* out{nullptr};
  TensorZent* xshape{nullptr};
  int32_t start_axis{1};
  int32_t stop_axis{1};
};

// The fused element-wise activation operators: X op Y with the element-wise
// fields (only X, Y, Out and axis filled), then the activation named
// act_type as the model stores it; the kernel decides which it accepts.
struct FusionElementwiseActivationParam : ElementwiseParam {
  std::string act_type;
};
// (end of section later)



}  // namespace operators
}  // namespace zent
}  // namespace morvik

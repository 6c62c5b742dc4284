// The layers the networks are made of, each written as the operators a
// converter emits for it, with shapes tracked and weights drawn as they are
// added.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/networks/networks.h"

namespace morvik {
namespace zent {
namespace networks {

// Leaky relu (slope 0.1 below zero) stays its own operator: converters fold
// the batch norm into the convolution but leave it.
enum class Act { kNone, kRelu, kRelu6, kLeakyRelu };

struct ConvSpec {
  int out_channels;
  int kernel;
  int stride;
  int padding;
  int groups = 1;
  Act act = Act::kNone;
  // Range of the batch norm's gain (scale / sqrt(variance + epsilon)),
  // around 1 so that every layer keeps the size of the signal and rounding
  // differences are neither amplified nor lost. A residual branch's last
  // layer is smaller, so the additions keep the activations in range.
  float gain_lo = 0.9f, gain_hi = 1.1f;
};

// One map's prior boxes ("prior_box"): sizes in pixels of the image.
struct PriorBoxSpec {
  std::vector<float> min_sizes, max_sizes, aspect_ratios;
  std::vector<float> variances = {0.1f, 0.1f, 0.2f, 0.2f};
  bool flip = true, clip = false;
};

// "multiclass_nms" over [N, M, 4] boxes and [N, C, M] scores.
struct NmsSpec {
  float score_threshold = 0.01f, nms_threshold = 0.45f, nms_eta = 1.0f;
  int nms_top_k = 400, keep_top_k = 200, background_label = 0;
};

// "yolo_box" of one head: anchors (width, height pairs) in input pixels.
struct YoloBoxSpec {
  std::vector<int32_t> anchors;
  int class_num = 1;
  int downsample_ratio = 32;
  float conf_thresh = 0.01f;
  bool clip_bbox = true;
  float scale_x_y = 1.0f;
};

// "matrix_nms" over [N, M, 4] boxes and [N, C, M] scores.
struct MatrixNmsSpec {
  float score_threshold = 0.01f, post_threshold = 0.01f, gaussian_sigma = 2.0f;
  int nms_top_k = 400, keep_top_k = 200, background_label = -1;
  bool normalized = false, use_gaussian = false;
};

class NetBuilder {
 public:
  NetBuilder(std::string name, const NetworkOptions& options);

  // The image, fed at column 0: {-1, channels, size, size}.
  std::string Image(int channels);
  // A further fed variable, at the next column.
  std::string Input(const std::string& name, std::vector<int64_t> shape);
  // The same for an int32 variable.
  std::string IntInput(const std::string& name, std::vector<int64_t> shape);
  // Convolution and batch norm and activation, folded and fused or as
  // separate operators (the options decide). "depthwise_conv2d" when every
  // channel is its own group.
  std::string ConvBn(const std::string& in, const std::string& prefix, const ConvSpec& spec);
  std::string MaxPool(const std::string& in, int kernel, int stride, int padding);
  // Average over the whole image: "global_pooling" with the window given
  // as `ksize`, or "adaptive" to a 1x1 output.
  std::string GlobalAvgPool(const std::string& in, bool adaptive, std::vector<int32_t> ksize);
  // x + y of equal shapes, with an activation fused or as its own operator.
  std::string Add(const std::string& x, const std::string& y, Act act);
  std::string Flatten(const std::string& in);
  // x - y and x / y with y broadcast from `axis` of x (-1: y at its end).
  std::string Sub(const std::string& x, const std::string& y, int axis);
  std::string Div(const std::string& x, const std::string& y, int axis);
  // A constant float parameter of the given extents.
  std::string Constant(const std::string& name, std::vector<int64_t> dims,
                       const std::vector<float>& values);
  // `extra` zero channels after the channels of an NCHW tensor: "pad3d" on
  // the tensor viewed as {N, 1, C, H, W}, between two "reshape2".
  std::string PadChannels(const std::string& in, int extra);
  // "reshape2" to {0, -1}.
  std::string Reshape(const std::string& in);
  std::string Fc(const std::string& in, const std::string& prefix, int out_features);
  // The class probabilities, "probabilities".
  std::string Softmax(const std::string& in);
  // Softmax along `axis`, into `out`.
  std::string Softmax(const std::string& in, int axis, const std::string& out);

  // Detection layers.
  // A convolution with bias and no batch norm, its weights `gain` times the
  // usual bound and its bias given.
  std::string Conv(const std::string& in, const std::string& prefix, int out_channels,
                   int kernel, int padding, float gain, const std::vector<float>& bias);
  // "transpose2": output axis i is input axis axis[i].
  std::string Transpose(const std::string& in, const std::vector<int32_t>& axis);
  // "reshape2" to `shape` (0 keeps the extent, -1 takes the rest).
  std::string Reshape(const std::string& in, const std::vector<int32_t>& shape);
  std::string Concat(const std::vector<std::string>& ins, int axis, const std::string& out);
  // "prior_box" of a feature map (only its extents are read) over the image:
  // boxes and variances [H, W, P, 4].
  std::pair<std::string, std::string> PriorBox(const std::string& feature,
                                                const std::string& image,
                                                const std::string& prefix,
                                                const PriorBoxSpec& spec);
  // "box_coder" decoding [N, M, 4] offsets against [M, 4] priors on axis 0,
  // with PriorBoxVar, on ARM or on the host.
  std::string DecodeBoxes(const std::string& prior, const std::string& prior_var,
                          const std::string& target, bool host);
  // The detections [K, 6] (label, score, box) with their LoD.
  std::string MulticlassNms(const std::string& boxes, const std::string& scores,
                            const NmsSpec& spec);
  // "multiclass_nms3" with an Index output: the detections [K, 6] with
  // their LoD; `normalized` as given.
  std::string MulticlassNms3(const std::string& boxes, const std::string& scores,
                             const NmsSpec& spec, bool normalized);
  // "yolo_box" of a head [N, M * (5 + Q), H, W] and the image sizes [N, 2]:
  // boxes [N, M * H * W, 4] and scores [N, M * H * W, Q].
  std::pair<std::string, std::string> YoloBox(const std::string& head,
                                               const std::string& img_size,
                                               const std::string& prefix,
                                               const YoloBoxSpec& spec);
  // "matrix_nms" with Index and RoisNum: the detections [K, 6] with their LoD.
  std::string MatrixNms(const std::string& boxes, const std::string& scores,
                        const MatrixNmsSpec& spec);
  // Fetches `out` at column 0.
  Network Finish(const std::string& out);
  // Fetches each of `outs` at its column.
  Network Finish(const std::vector<std::string>& outs);

  const std::vector<int64_t>& shape(const std::string& var) const { return net_.shapes.at(var); }
  int channels(const std::string& var) const { return static_cast<int>(shape(var)[1]); }
  const NetworkOptions& options() const { return options_; }

 private:
  // A non-persistable float tensor; the program declares batch -1.
  const std::string& Var(const std::string& name, std::vector<int64_t> shape);
  void Param(const std::string& name, std::vector<int64_t> dims, const std::vector<float>& values);
  model_writer::OpDef& ArmOp(const std::string& type);
  model_writer::OpDef& HostOp(const std::string& type);
  std::string Activation(const std::string& in, Act act);
  std::string Binary(const char* type, const std::string& x, const std::string& y, int axis,
                     const char* suffix);
  void Pool(const std::string& in, const std::string& out, const char* type,
            std::vector<int32_t> ksize, int stride, int padding, bool global, bool adaptive);
  // `type` turning `in` into {batch, the rest}, with the "XShape" output.
  std::string ToMatrix(const std::string& type, const std::string& in, const std::string& suffix);

  Network net_;
  model_writer::BlockDef* block_;
  NetworkOptions options_;
};

// Stages of residual blocks of two 3x3 convolutions (batch norm, relu after
// the first and after the addition), the first block of every stage but
// the first strided by 2; a strided or widening block's shortcut is a 1x1
// convolution. Layers are named "layer<stage>.<block>.*" from 1 and 0.
struct Stage {
  int channels, blocks;
};
std::string ResidualStages(NetBuilder* b, std::string x, const std::vector<Stage>& stages);

}  // namespace networks
}  // namespace zent
}  // namespace morvik

// Image classifiers written with the model writer, as a model converter
// writes them: every operator carries the kernel-choice attribute, weights
// are deterministic pseudo-random numbers. Width and input size scale the
// same architecture down for quick runs.
//
//   namespace nw = morvik::zent::networks;
//   nw::NetworkOptions opt;             // 224 x 224, width 1, 1000 classes
//   nw::Network net = nw::MobileNetV1(opt);
//   std::string bytes = net.ToBytes();  // the model container
//   net.block().ops                     // feed, the layers, fetch
//   net.shapes.at(net.inputs[0])        // {1, 3, 224, 224}
//
//   nw::Network one = nw::SingleOpNetwork(net, 5);  // operator 5 alone
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace networks {

struct NetworkOptions {
  int input_size = 224;  // height and width of the image
  float width = 1.0f;    // multiplier of every channel count
  int num_classes = 1000;
  // Batch norm folded into the convolution's bias (a converter's output),
  // or "batch_norm" operators after bias-free convolutions.
  bool fold_batch_norm = true;
  // Activations fused into the convolutions (those whose batch norm is
  // folded) and the residual additions, or separate "relu" / "relu6"
  // operators.
  bool fuse_activations = true;
  uint64_t seed = 1;
};

struct Network {
  std::string name;
  model_writer::ProgramBuilder program;  // one block
  std::vector<model_writer::ParamDef> params;
  // Fed variables in column order, fetched variables in column order.
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  // Extents of every non-persistable tensor at batch 1 (the program itself
  // declares the batch extent as -1).
  std::map<std::string, std::vector<int64_t>> shapes;

  const model_writer::BlockDef& block() const;
  // The parameter of that name, or null.
  const model_writer::ParamDef* FindParam(const std::string& name) const;
  // The model container (parameter layout 2).
  std::string ToBytes() const;
};

Network MobileNetV1(const NetworkOptions& options);
// Inverted residuals; channel counts are rounded to multiples of
// `channel_divisor` as the architecture prescribes (8).
Network MobileNetV2(const NetworkOptions& options, int channel_divisor = 8);
Network ResNet18(const NetworkOptions& options);

// A single-shot detector on a MobileNetV1 backbone: the 19 x 19 and 10 x 10
// maps of the backbone (at 300 x 300) and four extra maps down to 1 x 1,
// each with a box and a class head and its prior boxes (3 per cell on the
// first map, 6 on the others: 1917 at 300 x 300); the heads transposed,
// flattened and joined, softmax over the classes, the boxes decoded against
// the priors ("box_coder") and "multiclass_nms" giving the detections
// [K, 6] with their LoD. num_classes counts the background (21 for VOC).
// The head weights keep the boxes near their priors and let the background
// dominate, so that a few per cent of the boxes pass the score threshold.
struct SsdOptions {
  enum class Part {
    kWhole,        // image -> detections
    kBackbone,     // image -> the twelve head outputs
    kPostprocess,  // the twelve head outputs and the image -> detections
  };
  Part part = Part::kWhole;
  bool host_box_coder = false;  // the host kernel instead of the ARM one
};
Network MobileNetSsd(const NetworkOptions& options, const SsdOptions& ssd = SsdOptions());

// A small YOLO-style detector: five stride-2 convolutions, heads on the
// 1/16 and 1/32 maps (three anchors each, anchors x (5 + classes) channels,
// a few slots confident), "yolo_box" on each against the fed image sizes
// ("img_size", int32 [N, 2]: height, width; column 1), boxes and scores
// joined, the scores transposed to [N, classes, boxes], finished by
// "multiclass_nms3" on pixel boxes or by "matrix_nms": the detections [K,
// 6] with their LoD. The input size is a multiple of 32.
struct YoloOptions {
  enum class Tail { kMulticlassNms, kMatrixNms };
  Tail tail = Tail::kMulticlassNms;
  bool use_gaussian = false;  // matrix_nms decay
};
Network TinyYolo(const NetworkOptions& options, const YoloOptions& yolo = YoloOptions());

// Face networks. Their NetworkOptions::num_classes is unused except by
// ResNet34Face, where it is the embedding's length.
//
// A BlazeFace-style detector (128 x 128): a 5x5 stride-2 convolution, then
// blocks of a 5x5 depthwise convolution (stride 1, or 2 at 64, 32 and 16
// cells) and a 1x1 convolution added to the shortcut (2x2 max pooling in
// stride-2 blocks, zero channels padded on when the block widens) with relu,
// 24 to 96 channels down to 8 x 8; 1x1 box (16 values) and score heads on
// the 16 x 16 (2 anchors) and 8 x 8 (6 anchors) maps, each transposed to
// cells x anchors and joined: outputs boxes [N, 896, 16] and scores [N, 896,
// 1] at 128 x 128.
Network BlazeFace(const NetworkOptions& options);
// A tiny-YOLO-style face detector (416 x 416): the image normalised as (x -
// mean[c]) / 255 ("elementwise_sub" of a per-channel y, "elementwise_div"
// by a one-value y), two 3x3 convolutions and four 3x3 depthwise + 1x1
// blocks, each followed by leaky relu and 2x2 max pooling but the last, to
// 13 x 13; a 1x1 and a 3x3 convolution there and 1x1 heads of 3 anchors x
// (4 box values, objectness, face) on the 26 x 26 and 13 x 13 maps (the
// two outputs; no box decoding). The input size is a multiple of 32.
Network YoloFace(const NetworkOptions& options);
// A ResNet-34-style face embedding (150 x 150): a 7x7 stride-2 convolution
// (75 x 75) and 3x3 max pooling, stages of 3, 4, 6 and 3 residual blocks of
// 32, 64, 128 and 256 channels on 38 x 38 to 5 x 5, global average pooling
// and an fc of num_classes (the embedding).
Network ResNet34Face(const NetworkOptions& options);

// The networks by name: "mobilenet_v1", "mobilenet_v2", "resnet18"; their
// real sizes are the default options.
struct NetworkEntry {
  const char* name;
  const char* description;
  Network (*build)(const NetworkOptions&);
  NetworkOptions options = {};  // the real size
};
const std::vector<NetworkEntry>& Networks();
// The face networks at their real sizes: "blazeface", "yolo_face",
// "resnet34_face".
const std::vector<NetworkEntry>& FaceNetworks();
// Their int8 forms (tools/networks/quantise.h): "mobilenet_v1_int8",
// "resnet18_int8".
const std::vector<NetworkEntry>& Int8Networks();
// Any of the lists; null when there is no network of that name.
const NetworkEntry* FindNetwork(const std::string& name);

// Operator `op_index` of the block alone: its non-persistable inputs fed in
// order of appearance, its first output fetched, its parameters kept.
Network SingleOpNetwork(const Network& net, size_t op_index);

}  // namespace networks
}  // namespace zent
}  // namespace morvik

// Parameter records of detection: box_coder, multiclass_nms, matrix_nms, box_clip,
// polygon_box_transform, yolo_box, prior_box, density_prior_box, decode_bboxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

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

// matrix_nms: BBoxes [N, M, 4], Scores [N, C, M]. The kernel sizes Out,
// Index and RoisNum on every run.
struct MatrixNmsParam : ParamBase {
  const TensorZent* bboxes{nullptr};  // "BBoxes"
  const TensorZent* scores{nullptr};  // "Scores"
  TensorZent* out{nullptr};           // "Out"
  TensorZent* index{nullptr};         // "Index"
  TensorZent* rois_num{nullptr};      // optional "RoisNum"
  int32_t background_label{0};
  float score_threshold{0.f};
  float post_threshold{0.f};
  int32_t nms_top_k{0};
  int32_t keep_top_k{0};  // always read from the model
  bool normalized{true};
  bool use_gaussian{false};
  float gaussian_sigma{2.f};
};

// box_clip: boxes (last extent 4) clipped to their image's ImInfo row
// (height, width, scale); the boxes' one-level LoD gives the rows of each
// image, an input without LoD being one image.
struct BoxClipParam : ParamBase {
  const TensorZent* Input{nullptr};
  const TensorZent* ImInfo{nullptr};  // [N, 3]
  TensorZent* Output{nullptr};
};

// polygon_box_transform: per-position offsets [B, G, H, W] turned into
// coordinates on the stride-4 grid, in the input's shape.
struct PolygonBoxTransformParam : ParamBase {
  const TensorZent* input{nullptr};  // "Input"
  TensorZent* output{nullptr};       // "Output"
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

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// Parameter records of the two-stage detection tails: anchor_generator,
// generate_proposals (both versions), roi_align, collect_fpn_proposals,
// distribute_fpn_proposals, roi_perspective_transform and
// retinanet_detection_output.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// anchor_generator: Anchors and Variances are [H, W, ratios * sizes, 4].
struct AnchorGeneratorParam : ParamBase {
  const TensorZent* Input{nullptr};  // feature map, NCHW; only H and W matter
  std::vector<float> anchor_sizes;
  std::vector<float> aspect_ratios;
  std::vector<float> stride;  // x stride, y stride
  std::vector<float> variances{0.1f, 0.1f, 0.2f, 0.2f};
  float offset{0.5f};
  TensorZent* Anchors{nullptr};
  TensorZent* Variances{nullptr};
};

// generate_proposals: Scores [N, A, H, W], BboxDeltas [N, 4A, H, W], ImInfo
// [N, 3] (height, width, scale), Anchors and Variances H * W * A rows of 4.
struct GenerateProposalsParam : ParamBase {
  const TensorZent* Scores{nullptr};
  const TensorZent* BboxDeltas{nullptr};
  const TensorZent* ImInfo{nullptr};
  TensorZent* Anchors{nullptr};  // the kernel views them as [rows, 4]
  TensorZent* Variances{nullptr};
  int32_t pre_nms_topN{6000};
  int32_t post_nms_topN{1000};
  float nms_thresh{0.5f};
  float min_size{0.1f};
  float eta{1.f};
  TensorZent* RpnRois{nullptr};
  TensorZent* RpnRoiProbs{nullptr};
  TensorZent* RpnRoisLod{nullptr};  // optional, int64 running totals
  TensorZent* RpnRoisNum{nullptr};  // optional, int64 counts
};

// generate_proposals_v2: ImShape [N, 2] (height, width) for ImInfo, and
// the pixel-offset switch; RpnRoisNum is int32.
struct GenerateProposalsV2Param : ParamBase {
  const TensorZent* Scores{nullptr};
  const TensorZent* BboxDeltas{nullptr};
  const TensorZent* ImShape{nullptr};
  TensorZent* Anchors{nullptr};
  TensorZent* Variances{nullptr};
  int32_t pre_nms_topN{6000};
  int32_t post_nms_topN{1000};
  float nms_thresh{0.5f};
  float min_size{0.1f};
  float eta{1.f};
  bool pixel_offset{true};
  TensorZent* RpnRois{nullptr};
  TensorZent* RpnRoiProbs{nullptr};
  TensorZent* RpnRoisLod{nullptr};
  TensorZent* RpnRoisNum{nullptr};
};

// roi_align: X [N, C, H, W], ROIs [R, 4] with a LoD or per-image RoisNum;
// Out [R, C, pooled_height, pooled_width].
struct RoiAlignParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* ROIs{nullptr};
  const TensorZent* RoisLod{nullptr};  // optional, not read by the kernel
  const TensorZent* RoisNum{nullptr};  // optional, int32 or int64 counts
  TensorZent* Out{nullptr};
  float spatial_scale{1.f};
  int32_t pooled_height{1};
  int32_t pooled_width{1};
  int32_t sampling_ratio{-1};  // 0 or below: adaptive grid
  bool aligned{false};
};

// collect_fpn_proposals: the boxes [n, 4] and scores [n, 1] of every level,
// the best post_nms_topN over the batch, regrouped by image.
struct CollectFpnProposalsParam : ParamBase {
  std::vector<TensorZent*> multi_level_rois;    // "MultiLevelRois"
  std::vector<TensorZent*> multi_level_scores;  // "MultiLevelScores"
  std::vector<TensorZent*> multi_rois_num;      // optional "MultiLevelRoIsNum"
  TensorZent* rois_num{nullptr};                // optional "RoisNum"
  TensorZent* fpn_rois{nullptr};                // "FpnRois"
  int32_t post_nms_topN{0};
};

// distribute_fpn_proposals: boxes [N, 4] split over the levels min_level to
// max_level by their size, and the index restoring the input order.
struct DistributeFpnProposalsParam : ParamBase {
  const TensorZent* fpn_rois{nullptr};        // "FpnRois"
  const TensorZent* rois_num{nullptr};        // optional "RoisNum"
  std::vector<TensorZent*> multi_fpn_rois;    // "MultiFpnRois", lowest level first
  std::vector<TensorZent*> multi_rois_num;    // optional "MultiLevelRoIsNum"
  TensorZent* restore_index{nullptr};         // "RestoreIndex"
  int32_t min_level{0};
  int32_t max_level{0};
  int32_t refer_level{0};
  int32_t refer_scale{0};
  bool pixel_offset{true};
};

// roi_perspective_transform: quadrilaterals [R, 8] (corners x0, y0 .. x3,
// y3; LoD by image) of X [N, C, H, W] warped to [R, C, height, width].
struct RoiPerspectiveTransformParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* rois{nullptr};
  TensorZent* out{nullptr};
  TensorZent* mask{nullptr};             // int32 [R, 1, height, width]
  TensorZent* transfor_matrix{nullptr};  // [R, 9]
  TensorZent* out2in_idx{nullptr};       // int32, zero-filled by the kernel
  TensorZent* out2in_weight{nullptr};    // zero-filled by the kernel
  float spatial_scale{1.f};
  int32_t transformed_height{1};
  int32_t transformed_width{1};
};

// retinanet_detection_output: per level bboxes [N, M, 4] (deltas), scores
// [N, M, classes] and anchors [M, 4]; im_info [N, 3]; out [K, 6] rows
// (label + 1, score, box) with one LoD segment per image.
struct RetinanetDetectionOutputParam : ParamBase {
  std::vector<TensorZent*> bboxes;
  std::vector<TensorZent*> scores;
  std::vector<TensorZent*> anchors;
  TensorZent* im_info{nullptr};
  TensorZent* out{nullptr};
  float score_threshold{0.f};
  int32_t nms_top_k{0};
  float nms_threshold{0.f};
  float nms_eta{0.f};
  int32_t keep_top_k{0};  // negative: keep everything
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// The per-image steps of region-proposal generation, shared by both
// versions of the generate_proposals kernels: decoding the deltas against
// the anchors, clipping to the image, dropping small boxes and suppression
// with an adaptive threshold. Boxes are rows of (xmin, ymin, xmax, ymax);
// "pixel offset" adds one to every width and height.
//
//   ProposalOptions o;  // the record's attributes
//   ProposalsForImage(im_row, anchors, variances, deltas, scores, rows, o, &boxes, &probs);
#pragma once

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace host {
namespace math {

// The exponent of a decoded width or height is at most log(1000 / 16).
constexpr float kBoxSizeClamp = 4.135166556742356f;

// Rows of anchors, deltas and (unless null) variances, 4 floats each.
void DecodeAnchorDeltas(const float* anchors, const float* deltas, const float* variances,
                        int64_t rows, bool pixel_offset, float* out);

// Clamps every box to [0, width - off] x [0, height - off] of the image row
// (height, width[, scale]); with is_scale the extents are divided by the
// scale and rounded, halves away from zero.
void ClipBoxesToImage(const float* im_row, bool is_scale, bool pixel_offset, int64_t rows,
                      float* boxes);

// The rows kept by the size test (min_size below 1 counts as 1), in order.
std::vector<int32_t> FilterSmallBoxes(const float* boxes, int64_t rows, const float* im_row,
                                      bool is_scale, bool pixel_offset, float min_size);

// Intersection over union of a candidate a and a kept box b.
float BoxIoU(const float* a, const float* b, bool pixel_offset);

// Greedy suppression: candidates by descending score (equal scores from the
// highest row down), each kept unless its overlap with a kept box exceeds
// the threshold (an overlap that is not a number suppresses), the threshold
// shrinking by eta after every kept box while above 0.5. Kept rows in keep
// order.
std::vector<int32_t> AdaptiveNms(const float* boxes, const float* scores, int64_t rows,
                                 float nms_thresh, float eta, bool pixel_offset);

// Rows ordered by descending score, equal scores by ascending row; a score
// that is not a number comes last.
std::vector<int32_t> DescendingScoreOrder(const float* scores, int64_t rows);

struct ProposalOptions {
  int32_t pre_nms_topN = 6000;
  int32_t post_nms_topN = 1000;
  float nms_thresh = 0.5f;
  float min_size = 0.1f;
  float eta = 1.f;
  bool pixel_offset = true;
  // Version 1 filters on the scaled sizes of an (height, width, scale) row
  // and returns no row for an image without boxes; version 2 filters on
  // the unscaled sizes of a (height, width) row and returns one zero row.
  bool version2 = false;
};

// One image: `rows` anchors (with variances) and the deltas and scores in
// the same row order. Appends the proposals (4 floats each) and their
// scores; returns the number appended.
int64_t ProposalsForImage(const float* im_row, const float* anchors, const float* variances,
                          const float* deltas, const float* scores, int64_t rows,
                          const ProposalOptions& options, std::vector<float>* boxes,
                          std::vector<float>* probs);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik

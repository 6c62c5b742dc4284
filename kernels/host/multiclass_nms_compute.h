// Host kernel of "multiclass_nms", "multiclass_nms2" and "multiclass_nms3":
// per image and class greedy non-maximum suppression of the candidates
// above the score threshold (with the adaptive threshold nms_eta), then a
// cap of keep_top_k detections per image across classes. Out holds one row
// per detection, [label, score, xmin, ymin, xmax, ymax], grouped by image;
// Index the detection's flat position in the input and NmsRoisNum the rows
// per image, when bound. Out's and Index's LoD give the rows of each image.
//
// Layouts, by the rank of Scores: batched, Scores [N, C, M] and BBoxes
// [N, M, D] (D 4, or 8 to 32 for polygons, the rows then [label, score, D
// values]); level-of-detail, Scores [T, C] and BBoxes [T, C, 4], image i
// owning the rows given by RoisNum's counts or by BBoxes' last LoD level.
#pragma once

#include <map>
#include <vector>

#include "kernels/host/host_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// Intersection over union of two (xmin, ymin, xmax, ymax) boxes; without
// `normalized` widths and heights count both end pixels.
float BoxOverlap(const float* a, const float* b, bool normalized);

// Polygons of box_size / 2 points (x, y): the shoelace area; the area of
// the intersection, from the polygon clipper (backends/host/math/gpc.h),
// its outer contours less its holes (a self-intersecting polygon is filled
// by the even-odd rule); their intersection over union, 0 when any of the
// three areas is 0 and NaN when a coordinate is not finite (the clipper is
// then not called).
float PolygonArea(const float* box, int box_size);
float PolygonOverlapArea(const float* a, const float* b, int box_size);
float PolygonIoU(const float* a, const float* b, int box_size);

// The boxes `stride` floats apart kept by greedy suppression among the
// `count` candidates, in keep order (descending score, ties by index). Boxes
// of 4 values are rectangles, of 8, 16, 24 or 32 polygons; other widths
// suppress nothing. A NaN overlap suppresses.
std::vector<int> NmsOneClass(const float* boxes, int stride, const float* scores, int count,
                             float score_threshold, float nms_threshold, float nms_eta,
                             int nms_top_k, bool normalized, int box_size = 4);

template <typename T, TargetType TType, PrecisionType PType>
class MulticlassNmsCompute
    : public HostKernel<operators::MulticlassNmsParam, PType, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

extern template class MulticlassNmsCompute<float, TargetType::kHost, PrecisionType::kFloat>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

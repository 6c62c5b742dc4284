// Models of detection tails written with the model writer, for the
// end-to-end tests and the fuzz seeds (the whole detectors are in
// networks.h). Every operator names its kernel.
#pragma once

#include <string>

namespace morvik {
namespace zent {
namespace networks {

// box_clip of fed boxes [N, 4] by im_info [N, 3]; polygon_box_transform of
// a fed geometry map [N, 8, 3, 5].
std::string BoxClipPolygonModel();
// crop of a fed x [2, 3, 4]; density_prior_box of a fed feat [1, 1, 2, 2]
// over a fed image [1, 3, 8, 8].
std::string CropDensityPriorModel();

// anchor_generator per level (kLevels maps of side kSide over a 64 x 64
// image), fed deltas and scores per level and im_info,
// retinanet_detection_output over kImages images.
namespace retinanet_model {
constexpr int kLevels = 3;
constexpr int kSide[kLevels] = {8, 4, 2};  // maps over a 64 x 64 input
constexpr int kAnchorsPerCell = 2;
constexpr int kClasses = 3;
constexpr int kImages = 2;
constexpr float kScoreThreshold = 0.3f;
constexpr int kNmsTopK = 20;
constexpr float kNmsThreshold = 0.5f;
constexpr int kKeepTopK = 12;
// Anchors of level l.
int Anchors(int l);
std::string ModelBytes();
}  // namespace retinanet_model

}  // namespace networks
}  // namespace zent
}  // namespace morvik

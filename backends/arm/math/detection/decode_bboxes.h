// Decoding of location predictions against prior boxes, for the
// decode_bboxes kernel. A box is (xmin, ymin, xmax, ymax); `prior_data`
// holds num_priors boxes followed by num_priors variance quadruples;
// `loc_data` and `bbox_data` hold batch_num blocks of num_priors boxes that
// share the priors.
//
//   decode_bboxes(2, loc, prior, "center_size", false, 6, true, 1, 0, out);
//
// Each batch decodes groups of four priors in one parallel loop (the
// centre-size routines de-interleave the coordinates so that the
// exponentials run on full vectors) and the remaining priors one by one.
// share_location false is fatal before anything is written; an unknown code
// type writes nothing (the kernel rejects it first).
#pragma once

#include <string>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void decode_bboxes(int batch_num, const float* loc_data, const float* prior_data,
                   std::string code_type, bool variance_encoded_in_target, int num_priors,
                   bool share_location, int num_loc_classes, int background_label_id,
                   float* bbox_data);

// The six routines behind it, by code type and by whether the variances
// are already folded into the predictions ("variance" routines do not read
// variance_data). num_loc_classes and background_label_id are not used.
#define MORVIK_DECODE_BBOX_ROUTINE(name)                                                          \
  void name(int batch_num, const float* loc_data, const float* prior_data,                        \
            const float* variance_data, int num_priors, bool share_location, int num_loc_classes, \
            int background_label_id, float* bbox_data)
MORVIK_DECODE_BBOX_ROUTINE(decode_bbox_corner_variance_kernel);
MORVIK_DECODE_BBOX_ROUTINE(decode_bbox_corner_no_variance_kernel);
MORVIK_DECODE_BBOX_ROUTINE(decode_bbox_center_variance_kernel);
MORVIK_DECODE_BBOX_ROUTINE(decode_bbox_center_no_variance_kernel);
MORVIK_DECODE_BBOX_ROUTINE(decode_bbox_corner_size_variance_kernel);
MORVIK_DECODE_BBOX_ROUTINE(decode_bbox_corner_size_no_variance_kernel);
#undef MORVIK_DECODE_BBOX_ROUTINE

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

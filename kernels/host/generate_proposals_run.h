// The run shared by the generate_proposals kernels of both versions: the
// inputs checked against the scores' N, A, H and W, the scores and deltas
// of every image put in anchor order (cell-major, anchor within the cell),
// then backends/host/math/proposals.h per image, the proposals appended with
// one LoD segment per image.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "backends/host/math/proposals.h"
#include "core/tensor.h"
#include "kernels/operand_checks.h"
#include "operators/params/proposals.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// ParamT settles the version at compile time: kV2 picks the image size tensor and its column
// count, whether pixel_offset is passed on, and the integer type of the counts. The discarded if
// constexpr branches may name fields that the other record lacks, which works only because p has a
// dependent type.
template <typename ParamT>
void RunGenerateProposals(ParamT& p) {
  constexpr bool kV2 = std::is_same<ParamT, operators::GenerateProposalsV2Param>::value;
  const TensorZent* im = nullptr;
  if constexpr (kV2) {
    im = p.ImShape;
  } else {
    im = p.ImInfo;
  }
  const int64_t im_cols = kV2 ? 2 : 3;
  const DDim& sd = p.Scores->dims();
  CHECK_EQ(sd.size(), 4u) << "Scores must be [N, A, H, W]";
  const int64_t n = sd[0], a = sd[1], h = sd[2], w = sd[3];
  CHECK(p.BboxDeltas->dims() == DDim({n, 4 * a, h, w}))
      << "BboxDeltas " << p.BboxDeltas->dims() << " must be [N, 4A, H, W] of Scores " << sd;
  CHECK(im->dims() == DDim({n, im_cols}))
      << (kV2 ? "ImShape " : "ImInfo ") << im->dims() << " must hold " << n << " rows of "
      << im_cols;
  CheckHolds<float>(p.Scores, "Scores");
  CheckHolds<float>(p.BboxDeltas, "BboxDeltas");
  CheckHolds<float>(im, kV2 ? "ImShape" : "ImInfo");
  CheckHolds<float>(p.Anchors, "Anchors");
  CheckHolds<float>(p.Variances, "Variances");
  const int64_t cells = h * w;
  const int64_t rows = cells * a;
  // Bounds the anchors of one image to the int32 range before the buffers below are sized from
  // rows.
  CHECK_LE(rows, std::numeric_limits<int32_t>::max()) << "too many anchors per image";
  CHECK_EQ(p.Anchors->numel(), rows * 4) << "Anchors must hold H * W * A rows of 4";
  CHECK_EQ(p.Variances->numel(), rows * 4) << "Variances must hold H * W * A rows of 4";
  // The element counts were just checked, so this only flattens the view to one anchor per row. It
  // changes the input tensors themselves, and they keep the [rows, 4] shape after the run.
  p.Anchors->Resize({rows, 4});
  p.Variances->Resize({rows, 4});

  zent::host::math::ProposalOptions o;
  o.pre_nms_topN = p.pre_nms_topN;
  o.post_nms_topN = p.post_nms_topN;
  o.nms_thresh = p.nms_thresh;
  o.min_size = p.min_size;
  o.eta = p.eta;
  if constexpr (kV2) o.pixel_offset = p.pixel_offset;
  o.version2 = kV2;

  const float* scores = p.Scores->template data<float>();
  const float* deltas = p.BboxDeltas->template data<float>();
  // image_scores and image_deltas are fully overwritten for each image, while boxes and probs are
  // declared outside the loop because they gather the proposals of all images in order.
  std::vector<float> image_scores(rows), image_deltas(rows * 4), boxes, probs;
  std::vector<uint64_t> offsets = {0};
  std::vector<int64_t> counts;
  for (int64_t i = 0; i < n; ++i) {
    // Row (cell, anchor): score channel anchor, delta channels 4 * anchor + k.
    const float* s = scores + i * a * cells;
    const float* d = deltas + i * 4 * a * cells;
    for (int64_t c = 0; c < cells; ++c) {
      for (int64_t j = 0; j < a; ++j) {
        image_scores[c * a + j] = s[j * cells + c];
        // With a = 2 and cells = 6, cell c = 1 and anchor j = 1 take their score from s[7] into
        // image_scores[3], and delta k = 2 from d[(4 + 2) * 6 + 1] = d[37] into image_deltas[3 * 4
        // + 2] = image_deltas[14].
        for (int k = 0; k < 4; ++k) image_deltas[(c * a + j) * 4 + k] = d[(4 * j + k) * cells + c];
      }
    }
    const int64_t k = zent::host::math::ProposalsForImage(
        im->template data<float>() + i * im_cols, p.Anchors->template data<float>(),
        p.Variances->template data<float>(), image_deltas.data(), image_scores.data(), rows, o,
        &boxes, &probs);
    counts.push_back(k);
    // Offsets are running sums with a leading 0: counts 3, 0, 2 give 0, 3, 3, 5, so an image
    // without proposals repeats the previous offset.
    offsets.push_back(offsets.back() + static_cast<uint64_t>(k));
  }
  const int64_t total = static_cast<int64_t>(offsets.back());
  p.RpnRois->Resize({total, 4});
  std::copy(boxes.begin(), boxes.end(), p.RpnRois->template mutable_data<float>());
  p.RpnRoiProbs->Resize({total, 1});
  std::copy(probs.begin(), probs.end(), p.RpnRoiProbs->template mutable_data<float>());
  p.RpnRois->set_lod({offsets});
  p.RpnRoiProbs->set_lod({offsets});
  if (p.RpnRoisLod != nullptr) {
    p.RpnRoisLod->Resize({n});
    int64_t* ends = p.RpnRoisLod->template mutable_data<int64_t>();
    // Holds the segment ends without the leading 0, so counts 3, 0, 2 are stored as 3, 3, 5 here
    // and unchanged in RpnRoisNum.
    for (int64_t i = 0; i < n; ++i) ends[i] = static_cast<int64_t>(offsets[i + 1]);
  }
  if (p.RpnRoisNum != nullptr) {
    p.RpnRoisNum->Resize({n});
    using CountT = typename std::conditional<kV2, int32_t, int64_t>::type;
    // The element type must agree with the counts binding of the kernel's registration row: int32
    // for version 2, int64 for version 1.
    CountT* out = p.RpnRoisNum->template mutable_data<CountT>();
    for (int64_t i = 0; i < n; ++i) out[i] = static_cast<CountT>(counts[i]);
  }
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

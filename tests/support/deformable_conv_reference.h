// A modulated deformable convolution written out per output element: every
// tap of every input channel sampled bilinearly (in double) at its shifted
// position, scaled by its mask value and its weight. The reference of the
// deformable convolution tests and of its benchmark.
//
//   ConvShape c{2, 4, 7, 7, 6, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};   // pt == pb, pl == pr
//   auto d = MakeDeformableData(c, /*deformable_groups=*/2, 7);
//   auto want = NaiveDeformableConv(c, 2, d, bias, act);
#pragma once

#include <cstdint>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "tests/support/conv_reference.h"

namespace morvik {
namespace zent {
namespace test {

// Input, offsets, mask and filter of a shape: random floats, offsets within
// +-offset_range, the mask in [0, 1].
struct DeformableData {
  std::vector<float> in, offset, mask, w;
};
DeformableData MakeDeformableData(const ConvShape& c, int deformable_groups, uint32_t seed,
                                  float offset_range = 2.f);

// The dims of Offset and Mask.
std::vector<int64_t> OffsetDims(const ConvShape& c, int deformable_groups);
std::vector<int64_t> MaskDims(const ConvShape& c, int deformable_groups);

// The convolution with padding pt (rows) and pl (columns) on both sides;
// bias (oc values) may be null; the activation applied last (RefActivation).
std::vector<float> NaiveDeformableConv(const ConvShape& c, int deformable_groups,
                                       const DeformableData& d, const float* bias,
                                       const FusedActivation& act);

}  // namespace test
}  // namespace zent
}  // namespace morvik

// Centre-size encoding of target boxes against prior boxes and decoding
// back, for the box_coder kernel. Corner boxes are (x1, y1, x2, y2),
// encoded boxes (dx, dy, dw, dh). Unnormalised boxes count both end pixels:
// widths and heights gain 1, decoded right and bottom edges lose it.
//
// The variances come by kind: kBoxVarianceList, four values shared by every
// prior; kBoxVarianceTensor, one row of four per prior; any other kind, 1.0
// everywhere (no scaling).
//
//   encode_center_size(n, targets, priors, var, kBoxVarianceList, true, m, out);
//   decode_center_size(n, deltas, priors, var, kBoxVarianceTensor, m, true, out);
//
// The loops are split statically over the OpenMP team; the routines check
// nothing: the caller guarantees the array sizes below.
#pragma once

#include <vector>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

enum BoxVarianceKind : int {
  kBoxVarianceNone = 0,
  kBoxVarianceList = 1,
  kBoxVarianceTensor = 2,
};

// output (t, p) at (t * col + p) * 4: target box t of `row` against prior p
// of `col`.
void encode_center_size(int row, const float* target, const float* prior, const float* variance,
                        int variance_kind, bool normalized, int col, float* output);

// Box (r, c) of row x col encoded boxes against prior c (variance row c):
// groups of four boxes per row on vectors, the rest one by one.
void decode_center_size(int row, const float* target, const float* prior, const float* variance,
                        int variance_kind, int col, bool normalized, float* output);

// Box i of row x col boxes, `len` floats apart (only the first four read or
// written), against prior i / col, read at (i / col) * len, as is its
// variance row in `variance_tensor`; `variance_attr` holds the list.
void decode_center_size_axis1(int variance_kind, int row, int col, int len, const float* target,
                              const float* prior, const float* variance_tensor, bool normalized,
                              std::vector<float> variance_attr, float* output);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

// Validation of a sparse weight encoding (sparse_conv.h, sparse_semi_conv.h)
// before the routines read it: the arrays come from the model, and the
// routines use their entries as indices and byte offsets unchecked.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// What one call of a routine reads: M output channels, K input channels of
// N columns with elements of `element_bytes` (4: float, with the fp32 filler
// rule unless paired; 1: int8), the three arrays with their entry counts.
struct SparseEncodingView {
  int64_t M{0};
  int64_t K{0};
  int64_t N{0};
  int64_t first_ic{0};
  bool paired{false};
  int element_bytes{4};
  const uint32_t* oc_nonzeros{nullptr};
  int64_t oc_nonzeros_count{0};
  const int32_t* diffs{nullptr};
  int64_t diffs_count{0};
  int64_t weights_count{0};
};

// Fatal ("Check failed: ...") unless: the run ends are there (M, or
// ceil(M / 2) paired) and never decrease (never below the previous end
// rounded up to 4 for fp32 unpaired); first_ic is in [0, K); the weights and
// diffs hold every entry read (fp32 unpaired: the last end rounded up to 4;
// paired: two weights per pair position, one per odd-channel position);
// every offset read is a multiple of a row (N x element_bytes) and every
// row a run visits, start rows included, lies in [0, K).
void CheckSparseEncoding(const SparseEncodingView& e);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

/*
 * Splits the sequences of a float tensor between two outputs according to a byte mask. Run works
 * in two passes over the outputs: the first collects each one's LoD and the row ranges it takes
 * from X, the second sums those ranges, sizes the output and copies the rows. The ranges carry the
 * data between the passes, so each output is sized before any row is written to it.
 */
#include "kernels/arm/split_lod_tensor_compute.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "backends/arm/math/lod/split_merge_lod.h"
#include "core/lod_check.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/lod_split_merge.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void SplitLodTensorCompute::Run() {
  operators::SplitLodTensorParam& p = Param();
  const TensorZent* x = p.x;
  CHECK_GE(x->dims().size(), 1u) << "split_lod_tensor: X has no rows";
  const int64_t rows = x->dims()[0];
  CheckLoD(x->lod(), rows, LoDRows::kExact, "split_lod_tensor X");
  CheckHolds<float>(x, "split_lod_tensor X");
  CheckHolds<bool>(p.mask, "split_lod_tensor Mask");
  CHECK_GE(p.level, 0) << "split_lod_tensor: level";
  const int64_t entries = p.mask->dims().size() == 0 ? 0 : p.mask->dims()[0];
  // Trailing extents of 1 are accepted: {3, 1} holds 3 bytes for 3 entries, while {3, 2} holds 6
  // and fails.
  CHECK_EQ(p.mask->numel(), entries)
      << "split_lod_tensor: Mask " << p.mask->dims() << " must hold one byte per entry";
  // Read as raw bytes, not bool, so that a value such as 2 can be told from 1 below.
  const uint8_t* mask = static_cast<const uint8_t*>(p.mask->raw_data());
  const uint64_t level = static_cast<uint64_t>(p.level);
  // Without a LoD level at `level` an entry is a single row of X.
  const bool by_rows = level >= x->lod().size();

  // The array position equals the mask byte it serves: 0 for out_false, 1 for out_true.
  TensorZent* outs[2] = {p.out_false, p.out_true};
  std::vector<std::pair<uint64_t, uint64_t>> ranges[2];
  for (int b = 0; b < 2; ++b) {
    // AppendLoD adds to what is there, so levels left by an earlier run must go first.
    outs[b]->mutable_lod()->clear();
    for (int64_t j = 0; j < entries; ++j) {
      if (mask[j] != b) continue;
      // The second member is the entry's row range in X, end excluded. With LoD {{0, 2, 5, 6}},
      // level 0 and mask {1, 0, 1}, out_true gets [0, 2) and [5, 6), and out_false gets [2, 5).
      zent::arm::math::LoDAndOffset piece = zent::arm::math::GetSubLoDAndAbsoluteOffset(
          x->lod(), static_cast<uint64_t>(j), static_cast<uint64_t>(j) + 1, level);
      if (by_rows) {
        CHECK_LT(j, rows) << "split_lod_tensor: Mask entry " << j << " selects no row of X "
                          << x->dims();
      }
      zent::arm::math::AppendLoD(outs[b]->mutable_lod(), piece.first);
      ranges[b].push_back(piece.second);
    }
  }

  // Floats per row: X of {6, 4, 2} has 48 / 6 = 8. Zero rows would divide by zero.
  const int64_t width = rows == 0 ? 0 : x->numel() / rows;
  const float* src = x->data<float>();
  for (int b = 0; b < 2; ++b) {
    TensorZent* out = outs[b];
    int64_t height = 0;
    for (const auto& r : ranges[b]) height += static_cast<int64_t>(r.second - r.first);
    // Height counts rows, not entries, so an output whose selected sequences are all empty also
    // ends here.
    if (height == 0) {
      out->clear();
      continue;
    }
    DDim dims = x->dims();
    dims[0] = height;
    out->Resize(dims);
    float* dst = out->mutable_data<float>();
    for (const auto& r : ranges[b]) {
      const int64_t n = static_cast<int64_t>(r.second - r.first) * width;
      if (n == 0) continue;
      // With width 8, range [5, 6) copies 8 floats from src + 40; dst then advances, which packs
      // the ranges without gaps.
      std::memcpy(dst, src + static_cast<int64_t>(r.first) * width,
                  static_cast<size_t>(n) * sizeof(float));
      dst += n;
    }
  }
}

MORVIK_REGISTER_KERNELS(split_lod_tensor_compute) {
  RegisterArmKernel<SplitLodTensorCompute>(
      "split_lod_tensor", "def",
      {ArmTensor(), ArmTensor(PrecisionType::kBool), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

/*
 * Merges two float tensors into one by taking sequences from InTrue or InFalse in the order the
 * mask gives. Run checks the inputs, the mask and the level and sizes Out to the rows of both
 * inputs together. Then, for each mask entry, it takes the next unused sequence of the selected
 * input, appends its LoD and copies its rows. One counter per input marks the place reached, so
 * sequences keep their order within each input.
 */
#include "kernels/host/merge_lod_tensor_compute.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "backends/arm/math/lod/split_merge_lod.h"
#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// The checks of one input that holds data: floats, rows, a LoD over them.
void CheckInput(const TensorZent* t, const char* name) {
  CHECK_GE(t->dims().size(), 1u) << "merge_lod_tensor: " << name << " has no rows";
  CheckHolds<float>(t, name);
  CheckLoD(t->lod(), t->dims()[0], LoDRows::kExact, name);
}

// Dims after the first.
std::vector<int64_t> RowShape(const TensorZent* t) {
  const std::vector<int64_t> d = t->dims().Vectorize();
  // Needs at least one dim, or begin() + 1 would pass the end; CheckInput has made sure of that
  // for the inputs Run passes here.
  return std::vector<int64_t>(d.begin() + 1, d.end());
}

}  // namespace

void MergeLodTensorCompute::Run() {
  operators::MergeLodTensorParam& p = Param();
  const TensorZent* in_true = p.in_true;
  const TensorZent* in_false = p.in_false;
  const bool has_true = in_true->IsInitialized();
  const bool has_false = in_false->IsInitialized();
  // One input must hold data, since the row shape of Out is taken from it.
  CHECK(in_true->IsInitialized() || in_false->IsInitialized());
  // An input without data (split gave it only empty sequences) may still
  // carry a LoD of empty sequences.
  if (has_true)
    CheckInput(in_true, "merge_lod_tensor InTrue");
  else
    CheckLoD(in_true->lod(), 0, LoDRows::kAtMost, "merge_lod_tensor InTrue");
  if (has_false)
    CheckInput(in_false, "merge_lod_tensor InFalse");
  else
    CheckLoD(in_false->lod(), 0, LoDRows::kAtMost, "merge_lod_tensor InFalse");
  if (has_true && has_false) {
    CHECK(RowShape(in_true) == RowShape(in_false))
        << "merge_lod_tensor: the rows of InTrue " << in_true->dims() << " and InFalse "
        << in_false->dims() << " differ";
  }
  CheckHolds<bool>(p.mask, "merge_lod_tensor Mask");
  const int64_t entries = p.mask->dims().size() == 0 ? 0 : p.mask->dims()[0];
  // Shapes {n} and {n, 1} pass; {n, 2} does not.
  CHECK_EQ(p.mask->numel(), entries)
      << "merge_lod_tensor: Mask " << p.mask->dims() << " must hold one byte per entry";
  CHECK_GE(p.level, 0) << "merge_lod_tensor: level";
  // A level equal to the number of X's levels is allowed and puts all of them in front of the
  // merged LoD.
  CHECK_LE(static_cast<size_t>(p.level), p.x->lod().size())
      << "merge_lod_tensor: level exceeds the levels of X";

  std::vector<int64_t> dims = RowShape(has_true ? in_true : in_false);
  const int64_t rows = (has_true ? in_true->dims()[0] : 0) + (has_false ? in_false->dims()[0] : 0);
  dims.insert(dims.begin(), rows);
  TensorZent* out = p.out;
  out->Resize(dims);
  float* dst = out->mutable_data<float>();
  // The mask may select fewer rows than the inputs hold; the rows left over at the end of Out then
  // read as zero.
  std::fill(dst, dst + out->numel(), 0.f);
  // AppendLoD adds to what is there, so levels from an earlier run have to go first.
  out->mutable_lod()->clear();
  // Floats per row: {5, 4} gives 20 / 5 = 4. Without rows the division is avoided.
  const int64_t width = rows == 0 ? 0 : out->numel() / rows;

  const uint8_t* mask = static_cast<const uint8_t*>(p.mask->raw_data());
  uint64_t counters[2] = {0, 0};
  // False comes first so that b can index both inputs and counters.
  const TensorZent* inputs[2] = {in_false, in_true};
  int64_t offset = 0;
  for (int64_t i = 0; i < entries; ++i) {
    const int b = mask[i] != 0 ? 1 : 0;
    const TensorZent* in = inputs[b];
    // The mask 1, 0, 1 takes sequence 0 of InTrue, sequence 0 of InFalse, then sequence 1 of
    // InTrue.
    zent::arm::math::LoDAndOffset piece =
        zent::arm::math::GetSubLoDAndAbsoluteOffset(in->lod(), counters[b], counters[b] + 1, 0);
    const uint64_t start_offset = piece.second.first;
    const uint64_t end_offset = piece.second.second;
    // Checked before the subtraction, which is unsigned and would wrap.
    CHECK(end_offset >= start_offset);
    const int64_t len = static_cast<int64_t>(end_offset - start_offset);
    if (!in->IsInitialized()) {
      CHECK_EQ(len, 0) << "merge_lod_tensor: Mask entry " << i << " selects rows of "
                       << (b ? "InTrue" : "InFalse") << ", which holds no data";
    } else {
      CHECK_LE(end_offset, static_cast<uint64_t>(in->dims()[0]))
          << "merge_lod_tensor: Mask entry " << i << " selects rows past " << in->dims();
    }
    // Bounds the copy on the side of Out, as the check above bounds it on the side of the input.
    CHECK_LE(len, rows - offset) << "merge_lod_tensor: Mask entry " << i
                                 << " writes past the rows of Out";
    zent::arm::math::AppendLoD(out->mutable_lod(), piece.first);
    if (len > 0) {
      std::memcpy(dst + offset * width,
                  in->data<float>() + static_cast<int64_t>(start_offset) * width,
                  static_cast<size_t>(len * width) * sizeof(float));
      offset += len;
    }
    // Advances for empty sequences too, or the next entry for this input would select the same one
    // again.
    ++counters[b];
  }
  // X's outer levels, coarsest first, in front of the merged ones.
  LoD* lod = out->mutable_lod();
  lod->insert(lod->begin(), p.x->lod().begin(), p.x->lod().begin() + p.level);
}

MORVIK_REGISTER_KERNELS(merge_lod_tensor_compute) {
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType mask = HostTensor(PrecisionType::kBool, DataLayoutType::kNCHW);
  RegisterHostKernel<MergeLodTensorCompute>("merge_lod_tensor", "def", {f, mask, f, f, f});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

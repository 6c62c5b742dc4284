/*
 * Filters decoded token sequences in one pass each, writing the kept tokens to the front of their
 * place in the output. Run takes one of two paths, depending on whether Input carries a LoD:
 * sequences are packed one after another under a new LoD, or each padded row is compacted in place
 * and filled up. Both paths share AlignOne, which sees one sequence at a time, so repeats are not
 * merged across sequence borders.
 */
#include "kernels/host/ctc_align_compute.h"

#include <cstdint>
#include <vector>

#include "backends/host/math/sequence_padding.h"
#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// The blank is matched on a token's low 32 bits, read unsigned.
template <typename T>
bool IsBlank(T token, int32_t blank) {
  return static_cast<int64_t>(static_cast<uint32_t>(token)) == static_cast<int64_t>(blank);
}

// Appends to `out` the tokens of `in[0, n)` that are kept; returns how many.
template <typename T>
int64_t AlignOne(const T* in, int64_t n, int32_t blank, bool merge_repeated, T* out) {
  int64_t kept = 0;
  T prev = -1;
  for (int64_t k = 0; k < n; ++k) {
    const T t = in[k];
    // With blank 0 and merging on, 1 1 0 1 2 2 becomes 1 1 2. The comparison is with the previous
    // input token, not the last kept one, so prev must advance on dropped tokens too: the blank
    // between two 1s is what keeps the second.
    if (!IsBlank(t, blank) && !(merge_repeated && t == prev)) out[kept++] = t;
    prev = t;
  }
  return kept;
}

}  // namespace

template <typename T, PrecisionType P>
void CtcAlignCompute<T, P>::Run() {
  operators::CtcAlignParam& param = this->Param();
  const TensorZent* input = param.input;
  TensorZent* output = param.output;
  const DDim input_dims = input->dims();
  CHECK_GE(input_dims.size(), 1u) << "ctc_align: Input has no rows";
  CheckHolds<T>(input, "ctc_align Input");
  const T* in = input->template data<T>();
  output->Resize(input_dims);
  T* out = output->template mutable_data<T>();

  // This path returns before the length tensors are looked at, so they matter for padded input
  // only.
  if (!input->lod().empty()) {
    CheckLoD(input->lod(), input_dims[0], LoDRows::kAtMost, "ctc_align Input");
    const LoD input_lod = zent::host::math::ToAbsoluteOffsets(input->lod());
    const size_t level = 0;
    // CheckLoD was asked only for at most the row count; here the sequences of level 0 must cover
    // the rows exactly.
    CHECK_EQ(input_dims[0], static_cast<int64_t>(input_lod[level].back()));
    const std::vector<uint64_t>& offsets = input_lod[level];
    std::vector<uint64_t> out_level = {0};
    int64_t j = 0;
    for (size_t s = 0; s + 1 < offsets.size(); ++s) {
      const int64_t begin = static_cast<int64_t>(offsets[s]);
      // Writing at out + j cannot overrun, because j never passes begin: a sequence keeps at most
      // its own length. Offsets 0, 4, 6 with 2 and 1 tokens kept give the new level 0, 2, 3.
      j += AlignOne(in + begin, static_cast<int64_t>(offsets[s + 1]) - begin, param.blank,
                    param.merge_repeated, out + j);
      out_level.push_back(static_cast<uint64_t>(j));
    }
    output->set_lod({out_level});
    // An empty result still yields one element, -1, while the LoD set above holds only zeros. The
    // data pointer is requested again after the resize, since an input without elements asked for
    // no room.
    if (j == 0) {
      output->Resize({1, 1});
      output->template mutable_data<T>()[0] = -1;
    } else {
      output->Resize({j, 1});
    }
    return;
  }

  const TensorZent* input_length = param.input_length;
  TensorZent* output_length = param.output_length;
  CHECK(input_length != nullptr);
  CHECK(output_length != nullptr);
  CHECK_EQ(input_dims.size(), 2u) << "ctc_align: padded Input " << input_dims
                                  << " must be [sequences, width]";
  const int64_t n = input_dims[0];
  const int64_t w = input_dims[1];
  // The lengths are read and written as T, the token type, so they must have the same precision as
  // Input.
  CheckHolds<T>(input_length, "ctc_align InputLength");
  CHECK_EQ(input_length->numel(), n) << "ctc_align: InputLength " << input_length->dims()
                                     << " must hold one length per row of Input " << input_dims;
  const T* lengths = input_length->template data<T>();
  output_length->Resize({n, 1});
  T* out_lengths = output_length->template mutable_data<T>();
  const T padding = static_cast<T>(param.padding_value);
  for (int64_t i = 0; i < n; ++i) {
    const int64_t len = static_cast<int64_t>(lengths[i]);
    // Keeps AlignOne from reading past row i into the next one; a length of 0 is allowed and gives
    // a row of padding only.
    CHECK(len >= 0 && len <= w) << "ctc_align: InputLength[" << i << "] is " << len
                                << ", outside [0, " << w << "]";
    T* row = out + i * w;
    const int64_t kept = AlignOne(in + i * w, len, param.blank, param.merge_repeated, row);
    out_lengths[i] = static_cast<T>(kept);
    // Starts at kept, not at len, so the slots of dropped tokens and the unused tail are both
    // overwritten.
    for (int64_t k = kept; k < w; ++k) row[k] = padding;
  }
}

template class CtcAlignCompute<int64_t, PrecisionType::kInt64>;
template class CtcAlignCompute<int32_t, PrecisionType::kInt32>;

MORVIK_REGISTER_KERNELS(ctc_align_compute) {
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  RegisterHostKernel<CtcAlignCompute<int64_t, PrecisionType::kInt64>>("ctc_align", "def",
                                                                      {i64, i64, i64, i64});
  RegisterHostKernel<CtcAlignCompute<int32_t, PrecisionType::kInt32>>("ctc_align", "def",
                                                                      {i32, i32, i32, i32});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

#include "kernels/host/sequence_softmax_compute.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

void SequenceSoftmaxRows(const float* in, const std::vector<uint64_t>& offsets, float* out) {
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    const auto begin = static_cast<int64_t>(offsets[i]);
    const auto end = static_cast<int64_t>(offsets[i + 1]);
    if (begin == end) continue;
    float m = in[begin];
    for (int64_t r = begin + 1; r < end; ++r) m = std::fmax(m, in[r]);
    float sum = 0.f;
    for (int64_t r = begin; r < end; ++r) sum += std::exp(in[r] - m);
    const float inv = 1.f / sum;
    for (int64_t r = begin; r < end; ++r) out[r] = std::exp(in[r] - m) * inv;
  }
}

}  // namespace

void SequenceSoftmaxCompute::Run() {
  operators::SequenceSoftmaxParam& param = Param();
  const TensorZent* x = param.X;
  const LoD& lod = x->lod();
  CHECK(!lod.empty()) << "sequence_softmax: X has no LoD";
  const DDim& dims = x->dims();
  CHECK(!dims.empty()) << "sequence_softmax: X has rank 0";
  CHECK_LE(dims[0], int64_t{std::numeric_limits<int32_t>::max()})
      << "sequence_softmax: too many rows";
  const auto in_h = static_cast<int32_t>(dims[0]);
  int64_t in_w = 1;
  for (size_t i = 1; i < dims.size(); ++i) in_w *= dims[i];
  CHECK_EQ(in_w, 1) << "input dims is not valid";
  // The LoD's shape first: its last offsets are read below.
  CheckLoD(lod, in_h, LoDRows::kAtMost, "X");
  const std::vector<uint64_t>& seq_offset = lod[0];
  CHECK_EQ(in_h, seq_offset.back()) << "input dims is not valid";
  CheckHolds<float>(x, "sequence_softmax X");
  CHECK_EQ(param.Out->numel(), x->numel())
      << "sequence_softmax: Out " << param.Out->dims() << " is not shaped as X";
  float* out = param.Out->mutable_data<float>();
  SequenceSoftmaxRows(x->data<float>(), seq_offset, out);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sequence_softmax_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::SequenceSoftmaxCompute>("sequence_softmax",
                                                                          "def", {f32, f32});
}

}  // namespace zent
}  // namespace morvik

/*
 * Lists where a tensor is non-zero, in two stages: a scan collects the flat positions of the hits
 * in ascending order, then each position is turned into one coordinate per axis. Run picks the
 * scan by input precision, sizes the output from the number of hits and calls WriteCoordinates.
 * The row count depends on the data, so the output cannot be sized before the scan.
 */
#include "kernels/host/where_index_compute.h"

#include <cstdint>
#include <vector>

#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// The flat positions of the non-zero elements (float: compared with 0.0,
// so -0.0 is zero and NaN is not).
template <typename T>
std::vector<int64_t> Hits(const TensorZent& input) {
  CheckHolds<T>(&input, "where_index Condition");
  const T* d = input.data<T>();
  std::vector<int64_t> hits;
  for (int64_t i = 0; i < input.numel(); ++i) {
    if (d[i] != T(0)) hits.push_back(i);
  }
  return hits;
}

// Row t: the coordinates of hits[t] in dims, two flat positions per step.
void WriteCoordinates(const std::vector<int64_t>& hits, const DDim& dims, int64_t* out) {
  const size_t rank = dims.size();
  std::vector<int64_t> strides(rank, 1);
  // Row-major strides, built from the last axis back: dims [2, 3, 4] give [12, 4, 1]. The rank
  // must be at least 1, since rank - 1 is unsigned and would wrap; Run checks this before calling.
  for (size_t k = rank - 1; k > 0; --k) strides[k - 1] = strides[k] * dims[k];
  const size_t n = hits.size();
  size_t t = 0;
  for (; t + 1 < n; t += 2) {
    int64_t f0 = hits[t], f1 = hits[t + 1];
    int64_t* r0 = out + t * rank;
    int64_t* r1 = r0 + rank;
    // Peels off one axis at a time and leaves the remainder to the next: with strides [12, 4, 1],
    // position 17 gives 1 with 5 left, then 1 with 1 left, then 1.
    for (size_t k = 0; k < rank; ++k) {
      r0[k] = f0 / strides[k];
      r1[k] = f1 / strides[k];
      f0 -= r0[k] * strides[k];
      f1 -= r1[k] * strides[k];
    }
  }
  // An odd number of hits leaves one over from the paired loop.
  if (t < n) {
    int64_t f = hits[t];
    int64_t* r = out + t * rank;
    for (size_t k = 0; k < rank; ++k) {
      r[k] = f / strides[k];
      f -= r[k] * strides[k];
    }
  }
}

}  // namespace

void WhereIndexCompute::Run() {
  auto& param = Param();
  const TensorZent& input = *param.input;
  std::vector<int64_t> hits;
  switch (input.precision()) {
    case PrecisionType::kFloat:
      hits = Hits<float>(input);
      break;
    case PrecisionType::kInt8:
      hits = Hits<int8_t>(input);
      break;
    case PrecisionType::kInt32:
      hits = Hits<int32_t>(input);
      break;
    case PrecisionType::kBool:
      // Bytes, not bools: a byte other than 0 or 1 still counts.
      CheckHolds<bool>(&input, "where_index Condition");
      for (int64_t i = 0; i < input.numel(); ++i) {
        if (reinterpret_cast<const uint8_t*>(input.data<bool>())[i] != 0) hits.push_back(i);
      }
      break;
    case PrecisionType::kInt64:
      hits = Hits<int64_t>(input);
      break;
    default:
      LOG(FATAL) << "WhereIndex does not implement for the "
                 << "input type:" << static_cast<int>(input.precision());
  }
  const DDim& dims = input.dims();
  CHECK_GE(dims.size(), 1u) << "where_index needs a Condition of rank 1 or more";
  const int64_t rank = static_cast<int64_t>(dims.size());
  param.output->Resize({static_cast<int64_t>(hits.size()), rank});
  // A zero among the dims means no elements and so no hits; returning here keeps WriteCoordinates
  // from dividing by a zero stride.
  if (hits.empty()) return;
  WriteCoordinates(hits, dims, param.output->mutable_data<int64_t>());
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(where_index_compute) {
  using kernels::host::HostTensor;
  kernels::host::RegisterHostKernel<kernels::host::WhereIndexCompute>(
      "where_index", "def", {HostTensor(), HostTensor()});
}

}  // namespace zent
}  // namespace morvik

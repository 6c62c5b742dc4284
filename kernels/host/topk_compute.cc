/*
 * Selects the k largest values with their positions. TopkCompute views X as rows by cols and hands
 * the whole matrix to topk_func. TopkV2Compute can also read k from a tensor and works on strided
 * lines: it gathers a line into value and position pairs, selects in that list, and scatters the
 * first k back. Both check k and the output sizes before they select.
 */
#include "kernels/host/topk_compute.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "backends/host/math/topk.h"
#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// k equal to the extent is accepted and keeps the whole line; 0 is accepted too, but no negative
// value stands for "all".
void CheckK(int64_t k, int64_t extent, const char* op) {
  CHECK(k >= 0 && k <= extent) << op << " k " << k << " outside [0, " << extent << "]";
}

}  // namespace

void TopkCompute::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  CheckHolds<float>(x, "top_k X");
  const DDim& dims = x->dims();
  // Rank 0 must stop here, because dims.size() - 1 below would wrap around.
  CHECK_GE(dims.size(), 1UL) << "top_k X must have rank >= 1";
  const int64_t cols = dims[dims.size() - 1];
  const int64_t k = param.K;
  CheckK(k, cols, "top_k");
  // Zero cols must not reach the division. CheckK has then already forced k to 0, so the outputs
  // are expected to be empty.
  const int64_t rows = cols > 0 ? x->numel() / cols : 0;
  // Both are narrowed to int32 for topk_func below.
  CHECK(rows <= kInt32Max && cols <= kInt32Max) << "top_k X " << dims << " is too large";
  float* values = param.Out->mutable_data<float>();
  int64_t* indices = param.Indices->mutable_data<int64_t>();
  CHECK(param.Out->numel() == rows * k && param.Indices->numel() == rows * k)
      << "top_k outputs must hold " << rows << " rows of " << k;
  zent::host::math::topk_func(x->data<float>(), values, indices, static_cast<int32_t>(rows),
                              static_cast<int32_t>(cols), static_cast<int32_t>(k));
}

void TopkV2Compute::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  CheckHolds<float>(x, "top_k_v2 X");
  const DDim& dims = x->dims();
  const int rank = static_cast<int>(dims.size());
  const int axis = NormalizedAxis(param.axis, rank, "top_k_v2 axis");
  // The k_is_tensor flag alone decides the source; K is ignored when it is set.
  const int64_t k = param.k_is_tensor
                        ? operators::ReadFirstInt32(param.KTensor, "K of top_k_v2")
                        : param.K;
  const int64_t outer = dims.count(0, axis);
  const int64_t len = dims[axis];
  const int64_t inner = dims.count(axis + 1, rank);
  CheckK(k, len, "top_k_v2");
  // Positions are stored in the pairs as int32, so the extent has to fit.
  CHECK_LE(len, kInt32Max) << "top_k_v2 axis extent " << len << " is too large";
  float* values = param.Out->mutable_data<float>();
  int64_t* indices = param.Indices->mutable_data<int64_t>();
  CHECK(param.Out->numel() == outer * k * inner && param.Indices->numel() == outer * k * inner)
      << "top_k_v2 outputs must hold " << outer << " x " << k << " x " << inner;
  // Nothing to select, and no list: an empty X may still give its axis any
  // extent.
  if (k == 0 || x->numel() == 0) return;
  const float* src = x->data<float>();
  // One list serves all lines; every entry is rewritten before each selection, so the order left
  // by the last one does not matter.
  std::vector<zent::host::math::TopkPair> list(static_cast<size_t>(len));
  for (int64_t i = 0; i < outer; ++i) {
    for (int64_t j = 0; j < inner; ++j) {
      // Neighbours on a line are inner elements apart. For X {2, 5, 3} and axis 1, the line i = 1,
      // j = 2 starts at 1 * 5 * 3 + 2 = 17 and steps by 3.
      const float* line = src + i * len * inner + j;
      for (int64_t p = 0; p < len; ++p) list[p] = {line[p * inner], static_cast<int32_t>(p)};
      zent::host::math::TopkSelect(list.data(), static_cast<int32_t>(len),
                                   static_cast<int32_t>(k));
      // The output has k in place of len on the axis: with k = 2 the same line is written from 1 *
      // 2 * 3 + 2 = 8, again in steps of 3.
      const int64_t at = i * k * inner + j;
      for (int64_t q = 0; q < k; ++q) {
        values[at + q * inner] = list[q].first;
        indices[at + q * inner] = list[q].second;
      }
    }
  }
}

}  // namespace host
}  // namespace kernels
MORVIK_REGISTER_KERNELS(topk_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const DataLayoutType nchw = DataLayoutType::kNCHW;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, nchw);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, nchw);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, nchw);
  RegisterHostKernel<kernels::host::TopkCompute>("top_k", "def", {f32, f32, i64});
  // The extra int32 input is the tensor that can supply k.
  RegisterHostKernel<kernels::host::TopkV2Compute>("top_k_v2", "def", {f32, i32, f32, i64});
}

}  // namespace zent
}  // namespace morvik

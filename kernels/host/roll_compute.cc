#include "kernels/host/roll_compute.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Rotates `data`, viewed with `dims`, along `dim` (already in range) by
// `shift`, in place.
void ShiftAlongDim(float* data, const std::vector<int64_t>& dims, int64_t dim, int64_t shift) {
  const int64_t n = dims[static_cast<size_t>(dim)];
  if (n == 0) return;
  shift %= n;
  if (shift < 0) shift += n;
  if (shift == 0) return;
  int64_t outer = 1;
  int64_t inner = 1;
  for (int64_t i = 0; i < dim; ++i) outer *= dims[static_cast<size_t>(i)];
  for (size_t i = static_cast<size_t>(dim) + 1; i < dims.size(); ++i) inner *= dims[i];
  const int64_t keep = (n - shift) * inner;
  const int64_t moved = shift * inner;
  std::vector<float> scratch(static_cast<size_t>(keep));
  for (int64_t o = 0; o < outer; ++o) {
    float* block = data + o * n * inner;
    std::copy(block, block + keep, scratch.begin());
    std::copy(block + keep, block + keep + moved, block);
    std::copy(scratch.begin(), scratch.end(), block + moved);
  }
}

}  // namespace

void RollCompute::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  CHECK(x != nullptr && param.Out != nullptr) << "roll: X or Out is not bound";
  CheckHolds<float>(x, "roll X");
  const std::vector<int64_t> shifts =
      param.ShiftsTensor != nullptr
          ? operators::ReadAllInt64Values(param.ShiftsTensor, "roll ShiftsTensor")
          : param.shifts;
  std::vector<int64_t> axis = param.axis;
  std::vector<int64_t> dims = x->dims().Vectorize();
  if (axis.empty()) {
    axis = {0};
    dims = {x->numel()};
  }
  // Each shift goes with its axis (the one flat axis when none is listed).
  CHECK_LE(shifts.size(), axis.size())
      << "roll: " << shifts.size() << " shifts for " << axis.size() << " axes";
  param.Out->CopyDataFrom(*x);
  // No elements: nothing moves, and the extents of the empty X must not
  // size the scratch of a shift.
  if (x->numel() == 0) return;
  float* data = param.Out->mutable_data<float>();
  const int64_t input_size = static_cast<int64_t>(dims.size());
  for (size_t i = 0; i < shifts.size(); ++i) {
    CHECK_GE(axis[i], -input_size)
        << "axis[i]: " << axis[i] << ", input_dim.size(): " << input_size;
    CHECK_LT(axis[i], input_size) << "axis[i]: " << axis[i] << ", input_dim.size(): " << input_size;
    ShiftAlongDim(data, dims, axis[i] < 0 ? axis[i] + input_size : axis[i], shifts[i]);
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(roll_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  kernels::host::RegisterHostKernel<kernels::host::RollCompute>(
      "roll", "def", {f32, HostTensor(PrecisionType::kInt64), f32});
}

}  // namespace zent
}  // namespace morvik

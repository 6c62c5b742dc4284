#include "kernels/host/roll_compute.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// roll moves elements as words of this many bytes, whatever they hold.
constexpr size_t kWord = 4;

// Rotates `data`, viewed with `dims`, along `dim` (already in range) by
// `shift`, in place.
void ShiftAlongDim(unsigned char* data, const std::vector<int64_t>& dims, int64_t dim,
                   int64_t shift) {
  const int64_t n = dims[static_cast<size_t>(dim)];
  if (n == 0) return;
  shift %= n;
  if (shift < 0) shift += n;
  if (shift == 0) return;
  int64_t outer = 1;
  int64_t inner = 1;
  for (int64_t i = 0; i < dim; ++i) outer *= dims[static_cast<size_t>(i)];
  for (size_t i = static_cast<size_t>(dim) + 1; i < dims.size(); ++i) inner *= dims[i];
  const size_t keep = static_cast<size_t>((n - shift) * inner) * kWord;
  const size_t moved = static_cast<size_t>(shift * inner) * kWord;
  std::vector<unsigned char> scratch(keep);
  for (int64_t o = 0; o < outer; ++o) {
    unsigned char* block = data + static_cast<size_t>(o * n * inner) * kWord;
    std::memcpy(scratch.data(), block, keep);
    std::memmove(block, block + keep, moved);
    std::memcpy(block + moved, scratch.data(), keep);
  }
}

}  // namespace

void RollCompute::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  CHECK(x != nullptr && param.Out != nullptr) << "roll: X or Out is not bound";
  CheckHoldsWidth<kWord>(x, "roll X");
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
  // Out keeps an int32 X's element type; anything else is float.
  unsigned char* data = x->precision() == PrecisionType::kInt32
                            ? reinterpret_cast<unsigned char*>(param.Out->mutable_data<int32_t>())
                            : reinterpret_cast<unsigned char*>(param.Out->mutable_data<float>());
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

/*
 * Splits the tensor into independent lines along the summed axis and scans each one, every output
 * element being its neighbour's sum plus one input element. Run picks the line geometry and
 * ScanLine does the scan for all four mode combinations. Flattening is the case of a single line
 * with stride 1.
 */
#include "kernels/host/cumsum_compute.h"

#include <cstdint>
#include <type_traits>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

template <typename T>
T Add(T a, T b) {
  if constexpr (std::is_floating_point<T>::value) {
    return a + b;
  } else {
    // Signed overflow is undefined in C++, so integer sums go through a wrapping add.
    return arm_semantics::WrapAdd(a, b);
  }
}

// One line of `mid` elements `inner` apart.
template <typename T>
void ScanLine(const T* x, T* out, int64_t mid, int64_t inner, bool exclusive, bool reverse) {
  // An empty line has no first element to seed.
  if (mid == 0) return;
  if (!reverse) {
    out[0] = exclusive ? T(0) : x[0];
    for (int64_t k = 1; k < mid; ++k) {
      // For 1 2 3 the inclusive sums are 1 3 6 and the exclusive ones 0 1 3; in reverse they are 6
      // 5 3 and 5 3 0. Exclusive mode reads an x element after the out element at the same index
      // was written, so there the two buffers must not overlap.
      out[k * inner] = Add(out[(k - 1) * inner], x[(exclusive ? k - 1 : k) * inner]);
    }
  } else {
    const int64_t last = mid - 1;
    out[last * inner] = exclusive ? T(0) : x[last * inner];
    for (int64_t k = last - 1; k >= 0; --k) {
      out[k * inner] = Add(out[(k + 1) * inner], x[(exclusive ? k + 1 : k) * inner]);
    }
  }
}

}  // namespace

template <typename T, PrecisionType P>
void CumsumCompute<T, P>::Run() {
  auto& param = this->Param();
  const TensorZent* x = param.X;
  CheckHolds<T>(x, "cumsum X");
  const DDim dims = x->dims();
  const int64_t n = x->numel();
  T* out = param.Out->template mutable_data<T>();
  CHECK_EQ(param.Out->numel(), n) << "cumsum: Out must hold X's elements";
  const T* in = x->data<T>();
  const int rank = static_cast<int>(dims.size());
  if (param.flatten || rank == 1) {
    ScanLine(in, out, n, 1, param.exclusive, param.reverse);
    return;
  }
  // The record keeps the attribute's axis; this run's rank normalises it.
  const int axis = NormalizedAxis(param.axis, rank, "cumsum axis");
  const int64_t outer = dims.count(0, axis);
  const int64_t mid = dims[axis];
  const int64_t inner = dims.count(axis + 1, rank);
  for (int64_t i = 0; i < outer; ++i) {
    for (int64_t j = 0; j < inner; ++j) {
      // For dims [2, 3, 4] and axis 1, outer is 2, mid 3 and inner 4; i = 1, j = 2 starts at 14
      // and visits 14, 18 and 22.
      const int64_t base = i * mid * inner + j;
      ScanLine(in + base, out + base, mid, inner, param.exclusive, param.reverse);
    }
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(cumsum_compute) {
  using kernels::host::CumsumCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64);
  RegisterHostKernel<CumsumCompute<float, PrecisionType::kFloat>>("cumsum", "float32", {f32, f32});
  RegisterHostKernel<CumsumCompute<int32_t, PrecisionType::kFloat>>("cumsum", "int32", {i32, i32});
  RegisterHostKernel<CumsumCompute<int64_t, PrecisionType::kFloat>>("cumsum", "int64", {i64, i64});
}

}  // namespace zent
}  // namespace morvik

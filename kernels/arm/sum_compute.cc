/*
 * Adds up any number of equally sized tensors into one. Run first checks the type and element
 * count of each input, then either copies a lone input or chains pairwise additions from left to
 * right through an accumulator. The accumulator is Out itself, or a temporary when writing Out
 * early would destroy an input still to be read.
 */
#include "kernels/arm/sum_compute.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "backends/arm/math/elementwise/elementwise_arith.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/elementwise.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

// Tests two half-open runs of n elements. Runs that merely touch do not overlap: starts 0 and 4
// with n 4 fail the second comparison.
template <typename T>
bool Overlaps(const T* a, const T* b, int64_t n) {
  return n > 0 && a < b + n && b < a + n;
}

}  // namespace

template <typename T>
void SumCompute<T>::Run() {
  const operators::SumParam& param = Param();
  const std::vector<TensorZent*>& xs = param.X;
  CHECK(!xs.empty()) << "sum has no input";
  const int64_t n = xs[0]->numel();
  for (size_t i = 0; i < xs.size(); ++i) {
    const std::string name = "sum X[" + std::to_string(i) + "]";
    CheckHolds<T>(xs[i], name.c_str());
    CHECK_EQ(xs[i]->numel(), n) << name << " " << xs[i]->dims()
                                << " holds another element count than X[0] " << xs[0]->dims();
  }
  const bool inplace = param.inplace != 0;
  T* out = param.Out->mutable_data<T>();
  if (xs.size() == 1) {
    if (!inplace) param.Out->CopyDataFrom(*xs[0]);
    return;
  }
  // Needed from two inputs on: the additions write n elements into Out as it is already sized.
  CHECK_EQ(param.Out->numel(), n) << "sum Out " << param.Out->dims() << " against X[0] "
                                  << xs[0]->dims();
  CHECK_LE(n, std::numeric_limits<int>::max()) << "sum over more than 2^31 - 1 elements";
  const int count = static_cast<int>(n);
  // An Out that is a third or later summand would be overwritten before it
  // is read: the sum then runs in a temporary.
  bool later_alias = false;
  // Starts at 2 because X[0] and X[1] are read by the very first addition. If Out shared X[2],
  // values 1, 2, 10 would give 3, then 3 + 3 = 6 in place of 13.
  for (size_t i = 2; i < xs.size(); ++i) later_alias |= Overlaps(xs[i]->data<T>(), out, n);
  std::vector<T> temporary(later_alias ? count : 0);
  T* acc = later_alias ? temporary.data() : out;
  // Out already holds X[0] here. If the same tensor is also X[2], the temporary keeps it intact
  // until that later read.
  if (inplace) {
    zent::arm::math::elementwise_add<T>(xs[1]->data<T>(), out, acc, count);
  } else {
    zent::arm::math::elementwise_add<T>(xs[0]->data<T>(), xs[1]->data<T>(), acc, count);
  }
  for (size_t i = 2; i < xs.size(); ++i) {
    zent::arm::math::elementwise_add<T>(xs[i]->data<T>(), acc, acc, count);
  }
  // Out is written once all inputs have been read.
  if (later_alias) std::copy(temporary.begin(), temporary.end(), out);
}

template class SumCompute<int32_t>;
template class SumCompute<int64_t>;
template class SumCompute<float>;

// The int32 row is registered first: a model without a kernel type gets it.
MORVIK_REGISTER_KERNELS(sum_compute) {
  RegisterArmKernel<SumCompute<int32_t>>(
      "sum", "sum_i32", {ArmTensor(PrecisionType::kInt32), ArmTensor(PrecisionType::kInt32)});
  RegisterArmKernel<SumCompute<int64_t>>(
      "sum", "sum_i64", {ArmTensor(PrecisionType::kInt64), ArmTensor(PrecisionType::kInt64)});
  RegisterArmKernel<SumCompute<float>>("sum", "sum_fp32", {ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

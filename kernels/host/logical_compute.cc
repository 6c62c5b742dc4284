/*
 * Applies a boolean functor element by element, to X and Y or to X alone, and binds the
 * instantiations to the four logical operators. Both Run templates first get the element count
 * from LogicalCount, which also checks X and Out, then size Out and read the inputs through Truth.
 */
#include "kernels/host/logical_compute.h"

#include <cstdint>

#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// X's element count, checked against what X and Out hold; Out's storage.
int64_t LogicalCount(const operators::LogicalParam& param) {
  CheckHolds<bool>(param.X, "X");
  const int64_t n = param.X->numel();
  // Only the counts are compared: X of {2, 3} passes with Out of {6}.
  CHECK_EQ(param.Out->numel(), n) << "Out " << param.Out->dims() << " must be shaped like X "
                                  << param.X->dims();
  return n;
}

// Bytes other than 0 and 1 read as true.
inline bool Truth(const bool* p, int64_t i) { return reinterpret_cast<const uint8_t*>(p)[i] != 0; }

}  // namespace

template <typename Functor>
void BinaryLogicalCompute<Functor>::Run() {
  operators::LogicalParam& param = Param();
  const int64_t n = LogicalCount(param);
  CheckHolds<bool>(param.Y, "Y");
  // Y may be longer than X: with 8 elements against 6, the last two are not read.
  CHECK_GE(param.Y->numel(), n) << "Y " << param.Y->dims() << " holds fewer elements than X "
                                << param.X->dims();
  bool* out = param.Out->mutable_data<bool>();
  const bool* x = param.X->data<bool>();
  const bool* y = param.Y->data<bool>();
  const Functor f;
  // Truth has to come before the functor: the bytes 2 and 1 both become true, so xor gives false,
  // where comparing the raw bytes would find them different.
  for (int64_t i = 0; i < n; ++i) out[i] = f(Truth(x, i), Truth(y, i));
}

template <typename Functor>
void UnaryLogicalCompute<Functor>::Run() {
  // Y is not looked at in the unary form, so it needs no storage here.
  operators::LogicalParam& param = Param();
  const int64_t n = LogicalCount(param);
  bool* out = param.Out->mutable_data<bool>();
  const bool* x = param.X->data<bool>();
  const Functor f;
  for (int64_t i = 0; i < n; ++i) out[i] = f(Truth(x, i));
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(logical_compute) {
  namespace h = kernels::host;
  using h::HostTensor;
  using h::RegisterHostKernel;
  const KernelBindingType b = HostTensor(PrecisionType::kBool);
  RegisterHostKernel<h::BinaryLogicalCompute<h::LogicalXorFunctor>>("logical_xor", "def",
                                                                    {b, b, b});
  RegisterHostKernel<h::BinaryLogicalCompute<h::LogicalAndFunctor>>("logical_and", "def",
                                                                    {b, b, b});
  RegisterHostKernel<h::BinaryLogicalCompute<h::LogicalOrFunctor>>("logical_or", "def", {b, b, b});
  RegisterHostKernel<h::UnaryLogicalCompute<h::LogicalNotFunctor>>("logical_not", "def", {b, b});
}

}  // namespace zent
}  // namespace morvik

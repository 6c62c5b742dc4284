/*
 * Multiplies the elements of a tensor together, over everything or over chosen axes of a rank-4
 * input. Run maps the axes to a routine pointer, checks X's element type, then either calls that
 * routine on the four extents or, when the pointer stayed null, takes the whole-tensor product.
 * The instantiations and registrations below must stay in step, one pair for each element type and
 * kernel precision.
 */
#include "kernels/arm/reduce_prod_compute.h"

#include <cstdint>
#include <vector>

#include "backends/arm/math/reduce/reduce_prod.h"
#include "core/kernel_registry.h"
#include "kernels/arm/reduce_dims.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

template <typename T, PrecisionType P>
void ReduceProdCompute<T, P>::Run() {
  operators::ReduceParam& param = this->Param();
  const TensorZent* x = param.X;
  const DDim& x_dims = x->dims();
  T* out = param.Out->mutable_data<T>();
  const std::vector<int> dims = NormalizedDims(param.dim, static_cast<int>(x_dims.size()));
  using Routine = void (*)(const T*, T*, int64_t, int64_t, int64_t, int64_t);
  // Null stands for the whole-tensor product: without reduce_all, every accepted set of axes
  // assigns a routine and the rest are fatal.
  Routine routine = nullptr;
  if (!param.reduce_all) {
    const size_t x_rank = x_dims.size();
    // The rank must be exactly 4 here, with no padding of shorter shapes, so kAxes and the pairs
    // name real axes of X.
    CHECK_EQ(x_rank, 4U);
    // An empty dim does not mean the whole tensor here: it falls to the last branch and is fatal.
    if (dims.size() == 2) {
      if (dims[0] == 0 && dims[1] == 1) {
        routine = math::reduce_prod_nc<T>;
      } else if (dims[0] == 1 && dims[1] == 2) {
        routine = math::reduce_prod_ch<T>;
      } else if (dims[0] == 2 && dims[1] == 3) {
        routine = math::reduce_prod_hw<T>;
      } else {
        LOG(FATAL) << "Only support the values of the dim are 0,1 1,2 or 2,3 for now.";
      }
    } else if (dims.size() == 1) {
      static const Routine kAxes[4] = {math::reduce_prod_n<T>, math::reduce_prod_c<T>,
                                       math::reduce_prod_h<T>, math::reduce_prod_w<T>};
      // -1 has become 3 by now; -5 became -1 and is caught by the lower bound.
      if (dims[0] < 0 || dims[0] > 3) LOG(FATAL) << "dim[0] should be less than 4.";
      routine = kAxes[dims[0]];
    } else {
      LOG(FATAL) << "dim's size over than 2, which is not supported now!!";
    }
  }
  CheckHolds<T>(x, "reduce_prod X");
  const T* src = x->data<T>();
  if (routine == nullptr) {
    // No early return for an empty X is needed on this path: the count passed is then 0.
    WriteWholeResult(math::reduce_prod_all(src, x->numel()), out, param.Out->numel());
    return;
  }
  const Nchw v = NchwOf(x_dims);
  // These routines take 64-bit extents, so no narrowing check is needed.
  routine(src, out, v.n, v.c, v.h, v.w);
}

// int32_t appears twice because the kernel precision is a separate argument from the element type.
template class ReduceProdCompute<int32_t, PrecisionType::kInt32>;
template class ReduceProdCompute<float, PrecisionType::kFloat>;
template class ReduceProdCompute<int64_t, PrecisionType::kFloat>;
template class ReduceProdCompute<int32_t, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(reduce_prod_compute) {
  using kernels::arm::ArmTensor;
  using kernels::arm::ReduceProdCompute;
  using kernels::arm::RegisterArmKernel;
  const KernelBindingType i32 = ArmTensor(PrecisionType::kInt32);
  const KernelBindingType i64 = ArmTensor(PrecisionType::kInt64);
  // This row and the float one share the alias "def" and differ in precision, kInt32 against
  // kFloat.
  RegisterArmKernel<ReduceProdCompute<int32_t, PrecisionType::kInt32>>("reduce_prod", "def",
                                                                       {i32, i32});
  RegisterArmKernel<ReduceProdCompute<float, PrecisionType::kFloat>>("reduce_prod", "def",
                                                                     {ArmTensor(), ArmTensor()});
  RegisterArmKernel<ReduceProdCompute<int64_t, PrecisionType::kFloat>>(
      "reduce_prod", "reduce_prod_i64", {i64, i64});
  RegisterArmKernel<ReduceProdCompute<int32_t, PrecisionType::kFloat>>("reduce_prod", "int32",
                                                                       {i32, i32});
}

}  // namespace zent
}  // namespace morvik

/*
 * Both operator versions run through RunOneHot, which settles the depth and then picks the output
 * element type from dtype. OneHotKernelFunctor does the checking and filling for one pair of index
 * and element types. The versions differ just in the shape they offer for resizing when a depth
 * tensor is bound.
 */
#include "kernels/host/one_hot_compute.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

template <typename I, typename T>
void OneHotKernelFunctor(const TensorZent& x, TensorZent* out, int32_t depth,
                         bool allow_out_of_range) {
  CheckHolds<I>(&x, "one_hot X");
  const int64_t n = x.numel();
  // Ties Out's size to the depth, so the writes below stay inside the buffer whichever way the
  // shape was set.
  CHECK_EQ(out->numel(), n * depth) << "one_hot Out " << out->dims() << " must hold " << n
                                    << " rows of " << depth;
  const I* p_in_data = x.data<I>();
  if (!allow_out_of_range) {
    for (int64_t i = 0; i < n; ++i) {
      CHECK_GE(p_in_data[i], 0)
          << "Illegal index value, Input(input) value should be at least 0, but received input ("
          << p_in_data[i] << ") less than 0";
      CHECK_LT(p_in_data[i], depth)
          << "Illegal index value, Input(input) value should be less than Input(depth), but "
             "received input ("
          << p_in_data[i] << ") not less than depth (" << depth << ")";
    }
  }
  T* o = out->template mutable_data<T>();
  for (int64_t i = 0; i < n * depth; ++i) o[i] = T(0);
  for (int64_t i = 0; i < n; ++i) {
    const I idx = p_in_data[i];
    // With depth 4, index 2 in row 1 sets element 1 * 4 + 2 = 6. The range is tested even after
    // the strict check, because with allow_out_of_range this test alone prevents a write outside
    // the row.
    if (idx >= 0 && idx < depth) o[i * depth + static_cast<int64_t>(idx)] = T(1);
  }
}

// Settles depth and Out's shape, then fills Out. `reshape_from` is the
// shape whose last extent a depth tensor replaces.
template <typename I>
void RunOneHot(operators::OneHotParam& p, const DDim& reshape_from) {
  if (p.depth_tensor != nullptr) {
    // The value read is stored in the param itself, so it replaces the attribute there and is not
    // local to this run.
    p.depth = operators::ReadFirstInt32(p.depth_tensor, "one_hot depth_tensor");
  }
  CHECK_GE(p.depth, 1) << "one_hot depth must be 1 or more";
  if (p.depth_tensor != nullptr) {
    std::vector<int64_t> out_dims = reshape_from.Vectorize();
    CHECK_GE(out_dims.size(), 2) << "";
    // A shape of [5, 1] with depth 4 becomes [5, 4].
    out_dims.back() = p.depth;
    p.Out->Resize(DDim(out_dims));
    // Shape and LoD are set here just when a depth tensor is bound; otherwise Out keeps the ones
    // it came with.
    p.Out->set_lod(p.X->lod());
  }
  switch (p.dtype) {
    case 2:
      return OneHotKernelFunctor<I, int32_t>(*p.X, p.Out, p.depth, p.allow_out_of_range);
    case 3:
      return OneHotKernelFunctor<I, int64_t>(*p.X, p.Out, p.depth, p.allow_out_of_range);
    case 5:
      return OneHotKernelFunctor<I, float>(*p.X, p.Out, p.depth, p.allow_out_of_range);
    default:
      LOG(FATAL) << "Unsupported data type for one_hot op:" << p.dtype;
  }
}

template <PrecisionType P>
using IndexOf = typename std::conditional<P == PrecisionType::kInt64, int64_t, int32_t>::type;

}  // namespace

// Resizes from X's shape, so with a depth tensor the last extent of X must be 1. Otherwise Out's
// element count would not match the check in OneHotKernelFunctor.
template <PrecisionType IndexP>
void OneHotCompute<IndexP>::Run() {
  auto& p = this->Param();
  RunOneHot<IndexOf<IndexP>>(p, p.X->dims());
}

// Resizes from Out's own shape, whose last axis is already the depth axis, so X needs no trailing
// extent of 1.
template <PrecisionType IndexP>
void OneHotV2Compute<IndexP>::Run() {
  auto& p = this->Param();
  RunOneHot<IndexOf<IndexP>>(p, p.Out->dims());
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(one_hot_compute) {
  using kernels::host::HostTensor;
  using kernels::host::OneHotCompute;
  using kernels::host::OneHotV2Compute;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType any = HostTensor();
  RegisterHostKernel<OneHotCompute<PrecisionType::kInt64>>(
      "one_hot", "def", {HostTensor(PrecisionType::kInt64), any, any});
  RegisterHostKernel<OneHotV2Compute<PrecisionType::kInt64>>(
      "one_hot_v2", "def", {HostTensor(PrecisionType::kInt64), any, any});
  // The int32 variant needs an alias of its own beside the int64 one under the same operator name.
  RegisterHostKernel<OneHotV2Compute<PrecisionType::kInt32>>(
      "one_hot_v2", "one_hot_v2_int32", {HostTensor(PrecisionType::kInt32), any, any});
}

}  // namespace zent
}  // namespace morvik

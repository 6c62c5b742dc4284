/*
 * Scatters rows of Updates into a zeroed output, with X supplying only the shape and the LoD,
 * since its values are not read. Run checks sizes and ids first, then clears the output, then
 * walks the ids in order and copies or adds one row for each.
 */
#include "kernels/arm/scatter_compute.h"

#include <cstring>

#include "backends/arm/math/scatter/accumulate_row.h"
#include "core/kernel_registry.h"
#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename IdT>
void ScatterCompute<IdT>::Run() {
  operators::ScatterParam& p = Param();
  const DDim& x_dims = p.x->dims();
  CHECK_GE(x_dims.size(), 1u) << "scatter needs an X of rank 1 or more";
  const int64_t rows = x_dims[0];
  // A row is everything behind the first axis: X of shape [4, 3, 2] has 4 rows of 6 floats.
  const int64_t row_size = x_dims.count(1, static_cast<int>(x_dims.size()));
  CheckHolds<IdT>(p.indexs, "scatter Ids");
  CheckHolds<float>(p.updates, "scatter Updates");
  const int64_t index_size = p.indexs->numel();
  CHECK_EQ(p.updates->numel(), index_size * row_size)
      << "scatter Updates must hold one row of " << row_size << " per id";
  CHECK_EQ(p.output->numel(), rows * row_size) << "scatter Out must have the shape of X";
  const IdT* index_data = p.indexs->data<IdT>();
  // The write loop below turns ids into addresses without a further check, so the full list has to
  // pass here.
  for (int64_t i = 0; i < index_size; ++i) {
    CheckIndexAt(index_data, i, rows, "scatter Ids must name a row of X");
  }
  float* out = p.output->mutable_data<float>();
  const float* updates = p.updates->data<float>();
  // The guard keeps memset from being called for an empty output, whose pointer may be null.
  if (rows * row_size > 0) std::memset(out, 0, static_cast<size_t>(rows * row_size) * sizeof(float));
  for (int64_t i = 0; i < index_size; ++i) {
    float* dst = out + static_cast<int64_t>(index_data[i]) * row_size;
    const float* src = updates + i * row_size;
    // With row size 1, ids {1, 1} and updates {5, 7}, overwriting leaves 7 in row 1 and
    // accumulating leaves 12. Overwriting depends on the ids being visited in order.
    if (p.overwrite) {
      std::memcpy(dst, src, static_cast<size_t>(row_size) * sizeof(float));
    } else {
      zent::arm::math::accumulate_row(src, dst, row_size);
    }
  }
  if (!p.x->lod().empty() && p.output != p.x) p.output->set_lod(p.x->lod());
}

MORVIK_REGISTER_KERNELS(scatter_compute) {
  // The two aliases differ only in the element type of the second binding, the ids.
  const KernelBindingType f32 = ArmTensor();
  RegisterArmKernel<ScatterCompute<int64_t>>("scatter", "ids_int64",
                                             {f32, ArmTensor(PrecisionType::kInt64), f32, f32});
  RegisterArmKernel<ScatterCompute<int32_t>>("scatter", "ids_int32",
                                             {f32, ArmTensor(PrecisionType::kInt32), f32, f32});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

/*
 * Copies table rows into Out by id. Run checks element types, rank and sizes first, then walks the
 * ids in order and writes one row of W, or zeros, for each. IsPaddingId decides between the two
 * and is fatal on an id outside the table, so no row address is formed from an unchecked id. The
 * registrations at the end tie the pairs of element and id type to operator names and aliases.
 */
#include "kernels/arm/lookup_table_compute.h"

#include <cstring>

#include "kernels/arm/lookup_ids.h"
#include "kernels/operand_checks.h"
#include "operators/params/lookup_table.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T, typename IdT>
void LookupTableCompute<T, IdT>::Run() {
  operators::LookupTableParam& p = this->Param();
  CheckHolds<T>(p.W, "lookup_table W");
  CheckHolds<IdT>(p.Ids, "lookup_table Ids");
  CHECK_EQ(p.W->dims().size(), 2UL) << "lookup_table: W must be [rows, width]";
  const int64_t row_number = p.W->dims()[0];
  const int64_t row_width = p.W->dims()[1];
  const int64_t n = p.Ids->numel();
  // Has to pass before the loop, which writes n * row_width elements without looking at Out's size
  // again: 3 ids and a W of [10, 4] need exactly 12.
  CheckLookupOut(p.Out->numel(), n, row_width, "lookup_table");
  const IdT* ids_data = p.Ids->template data<IdT>();
  const T* table = p.W->template data<T>();
  T* out = p.Out->template mutable_data<T>();
  const size_t row_bytes = static_cast<size_t>(row_width) * sizeof(T);
  for (int64_t i = 0; i < n; ++i) {
    T* row = out + i * row_width;
    if (IsPaddingId(ids_data, i, row_number, p.padding_idx)) {
      std::memset(row, 0, row_bytes);
    } else {
      // Id 2 with a width of 4 copies from table + 8; the offset counts elements, row_bytes counts
      // bytes.
      std::memcpy(row, table + static_cast<int64_t>(ids_data[i]) * row_width, row_bytes);
    }
  }
  // When Out is the Ids tensor itself, it already carries that LoD.
  if (p.Out != p.Ids) p.Out->set_lod(p.Ids->lod());
}

template class LookupTableCompute<float, int64_t>;
template class LookupTableCompute<int8_t, int64_t>;
template class LookupTableCompute<int8_t, int32_t>;
template class LookupTableCompute<float, int32_t>;

MORVIK_REGISTER_KERNELS(lookup_table_compute) {
  const KernelBindingType f32 = ArmTensor(PrecisionType::kFloat);
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  const KernelBindingType i64 = ArmTensor(PrecisionType::kInt64);
  const KernelBindingType i32 = ArmTensor(PrecisionType::kInt32);
  RegisterArmKernel<LookupTableCompute<float, int64_t>>("lookup_table", "def", {f32, i64, f32});
  RegisterArmKernel<LookupTableCompute<float, int64_t>>("lookup_table_v2", "def", {f32, i64, f32});
  RegisterArmKernel<LookupTableCompute<int8_t, int64_t>>("lookup_table_v2", "int8_int64",
                                                         {i8, i64, i8});
  RegisterArmKernel<LookupTableCompute<int8_t, int32_t>>("lookup_table_v2", "int8_int32",
                                                         {i8, i32, i8});
  RegisterArmKernel<LookupTableCompute<float, int32_t>>("lookup_table", "float_int32",
                                                        {f32, i32, f32});
  RegisterArmKernel<LookupTableCompute<float, int32_t>>("lookup_table_v2", "float_int32",
                                                        {f32, i32, f32});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

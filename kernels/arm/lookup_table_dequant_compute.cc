/*
 * Looks up rows whose values are stored as one-byte codes. A row of W starts with two floats, its
 * minimum and maximum, and the remaining w - 2 floats are read as bytes, four codes to a float.
 * Run checks the shapes, then expands the row of each id through dequant_row_u8 with a step worked
 * out for that row.
 */
#include "kernels/arm/lookup_table_dequant_compute.h"

#include <cstdint>
#include <cstring>

#include "backends/arm/math/lookup/dequant_row.h"
#include "kernels/arm/lookup_ids.h"
#include "kernels/operand_checks.h"
#include "operators/params/lookup_table.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void LookupTableDequantCompute::Run() {
  operators::LookupTableDequantParam& p = Param();
  CheckHolds<float>(p.W, "lookup_table_dequant W");
  CheckHolds<int64_t>(p.Ids, "lookup_table_dequant Ids");
  CHECK_EQ(p.W->dims().size(), 2UL) << "lookup_table_dequant: W must be [rows, width]";
  const int64_t row_number = p.W->dims()[0];
  const int64_t w = p.W->dims()[1];
  // Without this a width of 1 would make out_width -4. A width of 2 passes and gives empty rows; a
  // width of 6 gives 16 floats per id.
  CHECK_GE(w, 2) << "lookup_table_dequant: a W row needs its minimum and maximum";
  const int64_t out_width = 4 * (w - 2);
  const int64_t n = p.Ids->numel();
  CheckLookupOut(p.Out->numel(), n, out_width, "lookup_table_dequant");
  const int64_t* ids_data = p.Ids->data<int64_t>();
  const float* table = p.W->data<float>();
  float* out = p.Out->mutable_data<float>();
  for (int64_t i = 0; i < n; ++i) {
    float* row = out + i * out_width;
    if (IsPaddingId(ids_data, i, row_number, p.padding_idx)) {
      std::memset(row, 0, static_cast<size_t>(out_width) * sizeof(float));
      continue;
    }
    // Placed after the id check, so a bad id is fatal even when the rows are empty.
    if (out_width < 1) continue;
    const float* words = table + ids_data[i] * w;
    const float min = words[0];
    // The range is cut into 256 steps: -1 to 1 gives 2 * 0.00390625 = 0.0078125.
    const float step = (words[1] - min) * 0.00390625f;
    zent::arm::math::dequant_row_u8(reinterpret_cast<const uint8_t*>(words + 2), out_width, min,
                                    step, row);
  }
  if (p.Out != p.Ids) p.Out->set_lod(p.Ids->lod());
}

MORVIK_REGISTER_KERNELS(lookup_table_dequant_compute) {
  RegisterArmKernel<LookupTableDequantCompute>(
      "lookup_table_dequant", "def",
      {ArmTensor(), ArmTensor(PrecisionType::kInt64), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

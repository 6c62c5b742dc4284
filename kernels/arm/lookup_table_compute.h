// ARM kernels of lookup_table and lookup_table_v2: Out row i is the W row
// selected by Ids[i], copied as one block, or zeros for the padding id; Out
// takes Ids' LoD. T is the element type of W and Out (float, int8), IdT
// that of Ids (int64, int32); the alias picks the pair.
#pragma once

#include <cstdint>

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct LookupTableParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <typename T, typename IdT>
class LookupTableCompute
    : public ArmKernel<operators::LookupTableParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

extern template class LookupTableCompute<float, int64_t>;
extern template class LookupTableCompute<int8_t, int64_t>;
extern template class LookupTableCompute<int8_t, int32_t>;
extern template class LookupTableCompute<float, int32_t>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

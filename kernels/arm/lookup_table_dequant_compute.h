// ARM kernel of lookup_table_dequant: Out row i is the W row selected by
// the int64 Ids[i] with its 4 * (w - 2) codes expanded to floats, or zeros
// for the padding id; Out takes Ids' LoD.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct LookupTableDequantParam;
}  // namespace operators
namespace kernels {
namespace arm {

class LookupTableDequantCompute : public ArmKernel<operators::LookupTableDequantParam,
                                                   PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

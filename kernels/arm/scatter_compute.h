// ARM float kernel of scatter: the output, of X's shape, starts from zeros;
// row ids[i] then receives update row i, the last one of a repeated id
// (overwrite) or the sum of them all (accumulate). IdT is the id type of
// the alias. Every id is checked in [0, rows) before anything is written.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ScatterParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <typename IdT>
class ScatterCompute : public ArmKernel<operators::ScatterParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

// "reduce_min" on ARM, in float ("def") and int64 ("def_int64"): the
// dispatch, messages and NaN rules of ReduceExtreme
// (kernels/arm/reduce_max_compute.h) with the minimum.
#pragma once

#include "kernels/arm/reduce_max_compute.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T>
class ReduceMinCompute : public ArmKernel<operators::ReduceParam> {
 public:
  void Run() override { ReduceExtreme<T>(&Param(), false); }
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

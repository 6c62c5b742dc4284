// fill_any_like (and fill_zeros_like's "def" row) on the host: every
// element of Out set to `value` converted to the element type of `dtype`,
// -1 taking X's element type.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class FillAnyLikeCompute
    : public HostKernel<operators::FillAnyLikeParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

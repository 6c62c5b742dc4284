// Host float kernels of sin and cos (sinf, cosf per element) and of
// cos_sim: per row of x, the norms and xy / (|x| |y|) against the matching
// row of y, or y's single row; a zero row gives NaN. With one row in y its
// norm is written even when x has no rows.
#pragma once

#include "kernels/host/host_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct TrigonometricParam;
struct CosSimParam;
}  // namespace operators
namespace kernels {
namespace host {

class SinCompute : public HostKernel<operators::TrigonometricParam, PrecisionType::kFloat,
                                     DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

class CosCompute : public HostKernel<operators::TrigonometricParam, PrecisionType::kFloat,
                                     DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

template <typename T>
class CosSimCompute
    : public HostKernel<operators::CosSimParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

extern template class CosSimCompute<float>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

// Host kernels of the shape-only operators compute no shape: the operator's
// shape inference already gave the output its dims. They give the output the
// input's elements, by sharing the input's buffer ("inplace") or by a deep
// copy, and then put the inferred dims back.
//
// ReshapeCompute serves "reshape", "reshape2", "flatten" and "flatten2" and
// also keeps the output's inferred LoD; SqueezeCompute ("squeeze",
// "squeeze2") and UnsqueezeCompute ("unsqueeze", "unsqueeze2") keep the dims
// only, so their output carries the input's LoD.
#pragma once

#include "core/tensor.h"
#include "kernels/host/host_kernel.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// `out` takes x's elements, keeping its own dims: it shares x's buffer
// (offset included) when `inplace`, otherwise becomes a deep copy of x.
// Either way it takes x's LoD, target and precision.
void ShareOrCopyKeepingDims(const TensorZent& x, bool inplace, TensorZent* out);

class ReshapeCompute : public HostKernel<operators::ReshapeParam> {
 public:
  void Run() override;
};

// The squeeze and unsqueeze kernels: ParamT has X, Out and inplace.
template <typename ParamT>
class KeepDimsCompute : public HostKernel<ParamT> {
 public:
  void Run() override {
    auto& param = this->Param();
    ShareOrCopyKeepingDims(*param.X, param.inplace, param.Out);
  }
};
using SqueezeCompute = KeepDimsCompute<operators::SqueezeParam>;
using UnsqueezeCompute = KeepDimsCompute<operators::UnsqueezeParam>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

// strided_slice: every stride-th element from a start towards an end along
// each listed axis (a negative stride walks backwards), optionally dropping
// sliced axes of extent 1. Shape inference follows StridedSliceOutDims on
// the attributes; with a bound held by a single tensor every extent is -1
// and the kernel sets the shape.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace operators {

class StridedSliceOp : public OpZent {
 public:
  explicit StridedSliceOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "strided_slice"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const StridedSliceParam& param() const { return param_; }

 private:
  StridedSliceParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// strided_slice: every stride-th element from a start towards an end along
// each listed axis (a negative stride walks backwards), optionally dropping
// sliced axes of extent 1. Shape inference follows StridedSliceOutDims on
// the attributes; with a bound held by a single tensor every extent is -1
// and the kernel sets the shape.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace operators {

class StridedSliceOp : public OpWithParam<StridedSliceParam> {
 public:
  explicit StridedSliceOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "strided_slice"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

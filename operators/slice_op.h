// slice: a contiguous range [start, end) along each listed axis of a tensor,
// or a run of a tensor array's elements, optionally dropping sliced axes of
// extent 1. Shape inference takes the attribute bounds; an axis whose infer
// flag is -1 gets extent -1 and the kernel resolves its tensor bounds.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace operators {

class SliceOp : public OpWithParam<SliceParam> {
 public:
  explicit SliceOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool UsesShapeCache() const override { return true; }
  std::string OpDebugName() const override { return "slice"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

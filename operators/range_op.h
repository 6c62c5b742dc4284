// range: the 1-D sequence start, start + step, ... stopping before end, from
// three one-element tensors of one element type.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace operators {

// The element count of the range, after checking that step is not 0 and
// points from start towards end (fatal otherwise).
template <typename T>
int64_t GetSize(T start, T end, T step);

class RangeOpZent : public OpWithParam<RangeParam> {
 public:
  explicit RangeOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "range"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

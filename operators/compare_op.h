// The comparison operators "equal", "not_equal", "less_than", "less_equal",
// "greater_than", "greater_equal": Out is the broadcast of X's and Y's dims,
// the shorter aligned at the trailing end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dim.h"
#include "operators/op_with_param.h"
#include "operators/params/logical.h"

namespace morvik {
namespace zent {
namespace operators {

// The three arrays of max_dim extents of a broadcast: the operands, the
// lower-rank one padded with `axis` leading ones, and the output (-1 where
// both are at most 1 and not both 1). Fatal when axis >= max_dim or two
// extents above 1 differ.
struct BroadcastDimsArrays {
  std::vector<int64_t> x;
  std::vector<int64_t> y;
  std::vector<int64_t> out;
};
BroadcastDimsArrays GetBroadcastDimsArrays(const DDim& x_dims, const DDim& y_dims, int max_dim,
                                           int axis);

class CompareOp : public OpWithParam<CompareParam> {
 public:
  explicit CompareOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "binary logical"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

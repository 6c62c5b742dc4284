// "roi_align": every region of interest pooled into a fixed grid of
// bilinearly sampled cells.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace operators {

class RoiAlignOpZent : public OpWithParam<RoiAlignParam> {
 public:
  explicit RoiAlignOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "roi_align"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "box_coder": encodes target boxes against prior boxes, or decodes offsets
// back into boxes, in centre-size form.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

// Where the kernels take the variances from: the "PriorBoxVar" tensor, the
// "variance" list, or nowhere (no scaling).
enum class BoxVarianceSource { kNone, kList, kTensor };

// The checks both box_coder kernels make at every run, and the variance
// source they imply: "PriorBoxVar", when bound, has the dims of "PriorBox";
// without it the list holds four values or none.
BoxVarianceSource CheckBoxCoderVariance(const BoxCoderParam& param);

class BoxCoderOpZent : public OpWithParam<BoxCoderParam> {
 public:
  explicit BoxCoderOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "box_coder"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
  bool UsesShapeCache() const override { return true; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "feed": names the feed-list entry "col" and the variable that receives
// it. The light predictor writes inputs straight into that variable and the
// runtime program skips the instruction; shape inference copies the entry's
// shape into an unshaped output or fills a leading -1.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace operators {

class FeedOp : public OpWithParam<FeedParam> {
 public:
  explicit FeedOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "feed"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "feed": names the feed-list entry "col" and the variable that receives
// it. The light predictor writes inputs straight into that variable and the
// runtime program skips the instruction; shape inference copies the entry's
// shape into an unshaped output or fills a leading -1.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace operators {

class FeedOp : public OpZent {
 public:
  explicit FeedOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "feed"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

 private:
  FeedParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

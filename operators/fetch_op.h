// "fetch": names the variable that holds a result and the fetch-list entry
// "col" that returns it. The light predictor reads outputs straight from
// that variable and the runtime program skips the instruction; shape
// inference changes nothing.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace operators {

class FetchOp : public OpWithParam<FetchParam> {
 public:
  explicit FetchOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "fetch"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

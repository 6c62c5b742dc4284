// one_hot_v2: one_hot with depth appended as a new last extent of X.
#pragma once

#include <string>

#include "operators/one_hot_op.h"

namespace morvik {
namespace zent {
namespace operators {

class OneHotV2Op : public OneHotOp {
 public:
  explicit OneHotV2Op(const std::string& type) : OneHotOp(type) {}

  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "one_hot_v2"; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

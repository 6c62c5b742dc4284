// lookup_table_v2: the lookup of lookup_table over ids of any shape; Out is
// Ids with the table width appended.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/lookup_table.h"

namespace morvik {
namespace zent {
namespace operators {

class LookupTableV2OpZent : public OpWithParam<LookupTableParam> {
 public:
  explicit LookupTableV2OpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "LookupTable"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

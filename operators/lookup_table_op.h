// lookup_table: each Out row is the row of the table W [rows, width] that
// one id of Ids [..., 1] selects; Out is Ids with its last extent replaced
// by the width.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/lookup_table.h"

namespace morvik {
namespace zent {
namespace operators {

// W and Ids as found in the scope chain (null when absent), Out created in
// its variable when that exists, and the required "padding_idx": the
// binding lookup_table and lookup_table_v2 share.
void BindLookupTable(const fbs::OpDescView& op_desc, Scope* scope, LookupTableParam* param);

class LookupTableOpZent : public OpWithParam<LookupTableParam> {
 public:
  explicit LookupTableOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "LookupTable"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// lookup_table_dequant: the lookup of lookup_table over a table of 8-bit
// codes with a per-row minimum and maximum; a W row of width w gives an Out
// row of 4 * (w - 2) floats.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/lookup_table.h"

namespace morvik {
namespace zent {
namespace operators {

class LookupTableDequantOpZent : public OpWithParam<LookupTableDequantParam> {
 public:
  explicit LookupTableDequantOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "LookupTableDequant"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

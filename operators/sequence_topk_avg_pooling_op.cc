/*
 * Binds three inputs and two outputs with the channel count and the list of k values, then sizes
 * Out from ROW and those attributes. CheckShape tests all five tensors for presence, which
 * InferShapeImpl relies on. The extents of X and COLUMN play no part in Out's shape.
 */
#include "operators/sequence_topk_avg_pooling_op.h"

#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceTopkAvgPoolingOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.ROW);
  CHECK_OR_FALSE(param_.COLUMN);
  CHECK_OR_FALSE(param_.Out);
  CHECK_OR_FALSE(param_.pos);
  return true;
}

bool SequenceTopkAvgPoolingOpZent::InferShapeImpl() const {
  CHECK_GE(param_.ROW->dims().size(), 1UL) << "sequence_topk_avg_pooling: ROW has rank 0";
  // Each row gets one average per channel and k: ROW [10, 1], topks {1, 3, 5} and channel_num 4
  // give Out [10, 12]. The cast makes the product 64-bit.
  param_.Out->Resize(
      {param_.ROW->dims()[0], static_cast<int64_t>(param_.topks.size()) * param_.channel_num});
  // Out has as many rows as ROW, so ROW's sequence offsets fit it unchanged.
  if (param_.Out != param_.ROW) param_.Out->set_lod(param_.ROW->lod());
  return true;
}

bool SequenceTopkAvgPoolingOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.ROW = BindInput(op_desc, scope, "ROW", kVarLabel);
  param_.COLUMN = BindInput(op_desc, scope, "COLUMN", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.pos = BindOutput(op_desc, scope, "pos", kVarLabel);
  param_.channel_num = Attr<int32_t>(op_desc, "channel_num");
  param_.topks = Attr<std::vector<int>>(op_desc, "topks");
  return true;
}

MORVIK_REGISTER_OPERATORS(sequence_topk_avg_pooling_op) {
  RegisterOperator<SequenceTopkAvgPoolingOpZent>("sequence_topk_avg_pooling");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

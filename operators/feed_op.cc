/*
 * Ties a feed instruction to one entry of the feed list and derives the output's shape from that
 * entry. AttachImpl fills param_, and CheckShape and InferShapeImpl only read it, so attaching
 * comes first.
 */
#include "operators/feed_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool FeedOp::CheckShape() const {
  CHECK_OR_FALSE(param_.feed_list);
  CHECK_OR_FALSE(param_.out);
  return true;
}

// An output of rank 0 takes the entry's dims whole. An output {-1, 8} with an entry {4, 8} becomes
// {4, 8}: only the leading extent is filled in, and an output with any other shape is left as it
// is.
bool FeedOp::InferShapeImpl() const {
  const int64_t count = static_cast<int64_t>(param_.feed_list->size());
  // Indexing the list below relies on this range; an empty list fails for every column.
  CHECK(param_.col >= 0 && param_.col < count)
      << "feed column " << param_.col << " outside the feed list of " << count << " entries";
  const DDim& in_dims = (*param_.feed_list)[param_.col].dims();
  TensorZent* out = param_.out;
  if (out->dims().size() == 0) {
    out->Resize(in_dims);
  } else if (out->dims()[0] == -1) {
    CHECK_GT(in_dims.size(), 0) << "feed entry " << param_.col << " has no dims to fill -1 from";
    DDim dims = out->dims();
    dims[0] = in_dims[0];
    out->Resize(dims);
  }
  return true;
}

bool FeedOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  Variable* feed_var = BindVariable(op_desc, scope, ArgSide::kInput, "X", "feed_var");
  param_.feed_list = feed_var->GetMutable<TensorArray>();
  Variable* out_var = BindVariable(op_desc, scope, ArgSide::kOutput, "Out", "out_var");
  param_.out = out_var->GetMutable<TensorZent>();
  param_.col = Attr<int32_t>(op_desc, "col");
  return true;
}

}  // namespace operators

MORVIK_REGISTER_OPERATORS(feed_op) { RegisterOperator<operators::FeedOp>("feed"); }

}  // namespace zent
}  // namespace morvik

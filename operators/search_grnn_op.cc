/*
 * Validates X, Wi and Wh against num_input and num_hidden, then hands the sequence layout of X to
 * Out. AttachImpl has to run first, as it stores the tensors and both sizes. Failed shape checks
 * return false, so the caller has to look at the result.
 */
#include "operators/search_grnn_op.h"

#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SearchGrnnOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.wi);
  CHECK_OR_FALSE(param_.wh);
  CHECK_OR_FALSE(param_.out);
  CHECK_OR_FALSE(param_.tmp_buffer);
  CHECK_OR_FALSE(param_.idx_sorted_by_width);
  CHECK_OR_FALSE(param_.layout_input);
  const int32_t _cap_e = param_.num_input;
  const int32_t _cap_h = param_.num_hidden;
  const DDim& x_dims = param_.x->dims();
  // Each rank is tested before the dimensions are indexed. With num_input 128 and num_hidden 64, X
  // must be [rows, 128], Wi [3, 64, 128] and Wh [3, 64, 64].
  CHECK_OR_FALSE(x_dims.size() == 2);
  CHECK_OR_FALSE(x_dims[1] == _cap_e);
  const DDim& wi_dims = param_.wi->dims();
  CHECK_OR_FALSE(wi_dims.size() == 3);
  CHECK_OR_FALSE(wi_dims[0] == 3);
  CHECK_OR_FALSE(wi_dims[1] == _cap_h);
  CHECK_OR_FALSE(wi_dims[2] == _cap_e);
  const DDim& wh_dims = param_.wh->dims();
  CHECK_OR_FALSE(wh_dims.size() == 3);
  CHECK_OR_FALSE(wh_dims[0] == 3);
  CHECK_OR_FALSE(wh_dims[1] == _cap_h);
  CHECK_OR_FALSE(wh_dims[2] == _cap_h);
  return true;
}

bool SearchGrnnOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const LoD& x_lod = param_.x->lod();
  CHECK_OR_FALSE(!x_lod.empty());
  // Calling back() on an empty vector is undefined, so an empty level stops here before the next
  // line reads it.
  CHECK(!x_lod[0].empty()) << "search_grnn: the first LoD level of X holds no offset";
  // The last offset is the total row count: offsets 0, 3, 5 require 5 rows in X.
  CHECK_OR_FALSE(x_dims[0] == x_lod[0].back());
  // Out keeps the sequence boundaries of X; this method sets no dimensions on any output.
  if (param_.out != param_.x) param_.out->set_lod(x_lod);
  return true;
}

bool SearchGrnnOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.wi = BindInput(op_desc, scope, "Wi", kVarLabel);
  param_.wh = BindInput(op_desc, scope, "Wh", kVarLabel);
  param_.num_input = Attr<int32_t>(op_desc, "num_input");
  param_.num_hidden = Attr<int32_t>(op_desc, "num_hidden");
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.tmp_buffer = BindOutput(op_desc, scope, "tmp_buffer", kVarLabel);
  param_.idx_sorted_by_width = BindOutput(op_desc, scope, "idx_sorted_by_width", kVarLabel);
  param_.layout_input = BindOutput(op_desc, scope, "layout_input", kVarLabel);
  return true;
}

MORVIK_REGISTER_OPERATORS(search_grnn_op) { RegisterOperator<SearchGrnnOpZent>("search_grnn"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

/*
 * Checks Pad and Src, each with its own LoD, then sets the width of Out. Every failed check
 * returns false instead of stopping, and InferShapeImpl relies on the rank of 2 that CheckShape
 * confirms for Pad.
 */
#include "operators/search_seq_depadding_op.h"

#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool SearchSeqDepaddingOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.pad);
  CHECK_OR_FALSE(param_.src);
  CHECK_OR_FALSE(param_.out);
  const DDim& pad_dims = param_.pad->dims();
  const DDim& src_dims = param_.src->dims();
  CHECK_OR_FALSE(pad_dims.size() == 2);
  CHECK_OR_FALSE(src_dims.size() == 2);
  const LoD& pad_lod = param_.pad->lod();
  CHECK_OR_FALSE(!pad_lod.empty());
  const std::vector<uint64_t>& pad_lod_0 = pad_lod[0];
  // Also guarantees that back() on the next line has an element to read. Pad of [6, 16] fits
  // offsets 0, 3, 6.
  CHECK_OR_FALSE(pad_lod_0.size() >= 2);
  CHECK_OR_FALSE(pad_dims[0] == pad_lod_0.back());
  const LoD& src_lod = param_.src->lod();
  CHECK_OR_FALSE(!src_lod.empty());
  const std::vector<uint64_t>& src_lod_0 = src_lod[0];
  CHECK_OR_FALSE(src_lod_0.size() >= 2);
  // Src follows the same rule with its own offsets: 0, 2, 5 needs 5 rows.
  CHECK_OR_FALSE(src_dims[0] == src_lod_0.back());
  return true;
}

bool SearchSeqDepaddingOpZent::InferShapeImpl() const {
  // The width comes from Pad, while -1 leaves the row count open.
  param_.out->Resize({-1, param_.pad->dims()[1]});
  return true;
}

bool SearchSeqDepaddingOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.pad = BindInput(op_desc, scope, "Pad", kVarLabel);
  param_.src = BindInput(op_desc, scope, "Src", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

MORVIK_REGISTER_OPERATORS(search_seq_depadding_op) {
  RegisterOperator<SearchSeqDepaddingOpZent>("search_seq_depadding");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

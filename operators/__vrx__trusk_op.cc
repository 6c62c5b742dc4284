// "__vrx__trusk_bid_emb_grnn_att", "__vrx__trusk_bid_emb_grnn_att2",
// "__vrx__trusk_bid_emb_att", "__vrx__trusk_match_conv_topk" and
// "__vrx__trusk_merge_all" check nothing; every argument's variable must
// exist. No kernel of this library runs them.
#include "operators/__vrx__trusk_op.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/op_registry.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// In and Out fix the kVarLabel argument for the binders below, so tensor lookups made through them
// share one label.
TensorZent* In(const fbs::OpDescView& op_desc, const Scope* scope, const std::string& param) {
  return BindInput(op_desc, scope, param, kVarLabel);
}
TensorZent* Out(const fbs::OpDescView& op_desc, const Scope* scope, const std::string& param) {
  return BindOutput(op_desc, scope, param, kVarLabel);
}

// The first LoD level of id0, which the rules read for the batch.
const std::vector<uint64_t>& Lod0(const TensorZent* id0) {
  // The callers take the offset count minus one as the batch size, so an empty level would give
  // -1. A single offset passes and gives a batch of 0.
  CHECK(!id0->lod().empty() && !id0->lod()[0].empty()) << "id0 holds no LoD offsets";
  return id0->lod()[0];
}

// Gives the output a one-level LoD built from a copy of lod0; deeper levels of id0 are not carried
// over.
void SetWithLod0(TensorZent* out, const DDim& dims, const std::vector<uint64_t>& lod0) {
  out->Resize(dims);
  out->set_lod({lod0});
}

// The shapes the two embedding, GRNN and attention blocks share.
template <typename ParamT>
void InferBidEmbGrnnAtt(const ParamT& p) {
  // Offsets {0, 3, 7} mean two sequences over seven ids, so batch is 2 and n is 7.
  const std::vector<uint64_t>& lod0 = Lod0(p.id0);
  const int64_t batch = static_cast<int64_t>(lod0.size()) - 1;
  const int64_t n = p.id0->dims()[0];
  const int64_t h = p.grnn_rv_wh->dims()[2];
  const int64_t e = p.emb_tbl->dims()[1];
  // The pooled outputs have one row per sequence and receive no LoD here, while the two outputs
  // set through SetWithLod0 keep one row per id and so need the offsets.
  p.grnn_fw_pool_out->Resize({batch, h});
  p.grnn_rv_pool_out->Resize({batch, h});
  // The attention pool is twice the GRNN width and the concatenation three times: an h of 128
  // gives 256 and 384 columns.
  p.att_pool_out->Resize({batch, 2 * h});
  SetWithLod0(p.concat_3in1_out, DDim({n, 3 * h}), lod0);
  SetWithLod0(p.emb_fw_out, DDim({n, e}), lod0);
}

// Fills the fields the two GRNN operators share. The optional extra output arrives as a separate
// pointer, so this template never names p->emb0_out and ParamT need not have that field.
template <typename ParamT>
void BindBidEmbGrnnAtt(const fbs::OpDescView& op_desc, const Scope* scope, ParamT* p,
                       TensorZent** emb0_out) {
  p->id0 = In(op_desc, scope, "id0");
  p->id1 = In(op_desc, scope, "id1");
  p->emb_tbl = In(op_desc, scope, "emb_tbl");
  p->grnn_fw_wh = In(op_desc, scope, "grnn_fw_wh");
  p->grnn_fw_wi = In(op_desc, scope, "grnn_fw_wi");
  p->grnn_rv_wh = In(op_desc, scope, "grnn_rv_wh");
  p->grnn_rv_wi = In(op_desc, scope, "grnn_rv_wi");
  p->att_fc_w = In(op_desc, scope, "att_fc_w");
  p->att_fc_b = In(op_desc, scope, "att_fc_b");
  // A null emb0_out means the operator has no such output, and the description is then not asked
  // for it.
  if (emb0_out != nullptr) *emb0_out = Out(op_desc, scope, "emb0_out");
  p->grnn_fw_pool_out = Out(op_desc, scope, "grnn_fw_pool_out");
  p->grnn_rv_pool_out = Out(op_desc, scope, "grnn_rv_pool_out");
  p->att_pool_out = Out(op_desc, scope, "att_pool_out");
  p->concat_3in1_out = Out(op_desc, scope, "concat_3in1_out");
  p->emb_fw_out = Out(op_desc, scope, "emb_fw_out");
  p->grnn_fw_wh_maxs = Attr<std::vector<float>>(op_desc, "grnn_fw_wh_maxs");
  p->grnn_fw_wi_maxs = Attr<std::vector<float>>(op_desc, "grnn_fw_wi_maxs");
  p->grnn_rv_wh_maxs = Attr<std::vector<float>>(op_desc, "grnn_rv_wh_maxs");
  p->grnn_rv_wi_maxs = Attr<std::vector<float>>(op_desc, "grnn_rv_wi_maxs");
  p->att_fc_w_max = Attr<float>(op_desc, "att_fc_w_max");
}

}  // namespace

bool VRXTruskBidEmbGrnnAttOp::InferShapeImpl() const {
  InferBidEmbGrnnAtt(param_);
  return true;
}

bool VRXTruskBidEmbGrnnAttOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // The null pointer selects the form without the extra embedding output.
  BindBidEmbGrnnAtt(op_desc, scope, &param_, nullptr);
  return true;
}

// Adds one output to the shared shapes: emb0_out has a row per id and the embedding width, the
// same shape and LoD as emb_fw_out.
bool VRXTruskBidEmbGrnnAttOp2::InferShapeImpl() const {
  const std::vector<uint64_t>& lod0 = Lod0(param_.id0);
  SetWithLod0(param_.emb0_out, DDim({param_.id0->dims()[0], param_.emb_tbl->dims()[1]}), lod0);
  InferBidEmbGrnnAtt(param_);
  return true;
}

bool VRXTruskBidEmbGrnnAttOp2::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Passes the address of the field itself, so the shared binder writes straight into param_.
  BindBidEmbGrnnAtt(op_desc, scope, &param_, &param_.emb0_out);
  return true;
}

// With no GRNN stage, the attention pool is as wide as an embedding: offsets {0, 3, 7} and a table
// 64 wide give {2, 64} for the pool and, for seven ids, {7, 64} for emb_fw_out.
bool VRXTruskBidEmbAttOp::InferShapeImpl() const {
  const std::vector<uint64_t>& lod0 = Lod0(param_.id0);
  const int64_t batch = static_cast<int64_t>(lod0.size()) - 1;
  const int64_t e = param_.emb_tbl->dims()[1];
  param_.att_pool_out->Resize({batch, e});
  SetWithLod0(param_.emb_fw_out, DDim({param_.id0->dims()[0], e}), lod0);
  return true;
}

// Binds a subset of the GRNN operators' arguments under the same names, leaving out the GRNN
// weights and the concatenated output.
bool VRXTruskBidEmbAttOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.id0 = In(op_desc, scope, "id0");
  param_.id1 = In(op_desc, scope, "id1");
  param_.emb_tbl = In(op_desc, scope, "emb_tbl");
  param_.att_fc_w = In(op_desc, scope, "att_fc_w");
  param_.att_fc_b = In(op_desc, scope, "att_fc_b");
  param_.att_pool_out = Out(op_desc, scope, "att_pool_out");
  param_.emb_fw_out = Out(op_desc, scope, "emb_fw_out");
  param_.att_fc_w_max = Attr<float>(op_desc, "att_fc_w_max");
  return true;
}

bool VRXTruskMatchConvTopkOp::InferShapeImpl() const {
  // The width depends on how many topks entries there are, not on their values: 5 channels with
  // topks {2, 4} give 10 columns. Widening channel_num first makes the product 64-bit.
  param_.topk_out->Resize(
      {param_.input_x->dims()[0],
       int64_t{param_.channel_num} * static_cast<int64_t>(param_.topks.size())});
  if (param_.topk_out != param_.input_x) param_.topk_out->set_lod(param_.input_x->lod());
  return true;
}

bool VRXTruskMatchConvTopkOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input_x = In(op_desc, scope, "input_x");
  param_.input_y = In(op_desc, scope, "input_y");
  param_.input_w = In(op_desc, scope, "input_w");
  param_.conv_w = In(op_desc, scope, "conv_w");
  param_.topk_out = Out(op_desc, scope, "topk_out");
  param_.input_w_max = Attr<float>(op_desc, "input_w_max");
  param_.conv_w_max = Attr<float>(op_desc, "conv_w_max");
  param_.topks = Attr<std::vector<int>>(op_desc, "topks");
  // Both output_channel and dim_t are only stored; the shape rule uses channel_num instead.
  param_.output_channel = Attr<int32_t>(op_desc, "output_channel");
  param_.channel_num = Attr<int32_t>(op_desc, "channel_num");
  param_.dim_t = Attr<int32_t>(op_desc, "dim_t");
  return true;
}

bool VRXTruskMergeAllOp::InferShapeImpl() const {
  // The first tensor of the list supplies the row count, so the list must not be empty.
  CHECK(!param_.concat_7in1_x.empty()) << "concat_7in1_x lists no tensor";
  // The width is the first dimension of fc2_w: 4 rows and an fc2_w of {1, 128} give {4, 1}.
  param_.out->Resize({param_.concat_7in1_x[0]->dims()[0], param_.fc2_w->dims()[0]});
  return true;
}

bool VRXTruskMergeAllOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.concat_7in1_x = VrxWritableList(op_desc, scope, ArgSide::kInput, "concat_7in1_x");
  param_.concat_topk_x = VrxWritableList(op_desc, scope, ArgSide::kInput, "concat_topk_x");
  // Each pair joins the address of a param_ field to its argument name. The loop copies the pair,
  // but writing through the pointer still sets the field itself. The pairs must all have the same
  // type for the braced list to compile.
  for (auto [field, name] :
       {std::make_pair(&param_.grnn_fw_wh, "grnn_fw_wh"),
        std::make_pair(&param_.grnn_fw_wi, "grnn_fw_wi"),
        std::make_pair(&param_.grnn_rv_wh, "grnn_rv_wh"),
        std::make_pair(&param_.grnn_rv_wi, "grnn_rv_wi"), std::make_pair(&param_.fc0_w, "fc0_w"),
        std::make_pair(&param_.fc0_b, "fc0_b"), std::make_pair(&param_.fc1_w, "fc1_w"),
        std::make_pair(&param_.fc1_b, "fc1_b"), std::make_pair(&param_.fc2_w, "fc2_w"),
        std::make_pair(&param_.fc2_b, "fc2_b")}) {
    *field = In(op_desc, scope, name);
  }
  param_.out = Out(op_desc, scope, "out");
  // The GRNN maxima are lists of floats, whereas each fully connected weight has a single float.
  param_.grnn_fw_wh_maxs = Attr<std::vector<float>>(op_desc, "grnn_fw_wh_maxs");
  param_.grnn_fw_wi_maxs = Attr<std::vector<float>>(op_desc, "grnn_fw_wi_maxs");
  param_.grnn_rv_wh_maxs = Attr<std::vector<float>>(op_desc, "grnn_rv_wh_maxs");
  param_.grnn_rv_wi_maxs = Attr<std::vector<float>>(op_desc, "grnn_rv_wi_maxs");
  param_.fc0_w_max = Attr<float>(op_desc, "fc0_w_max");
  param_.fc1_w_max = Attr<float>(op_desc, "fc1_w_max");
  param_.fc2_w_max = Attr<float>(op_desc, "fc2_w_max");
  return true;
}

// Each string is the operator type that selects the class, so it must match the type used in op
// descriptions exactly.
MORVIK_REGISTER_OPERATORS(__vrx__trusk_op) {
  RegisterOperator<VRXTruskBidEmbGrnnAttOp>("__vrx__trusk_bid_emb_grnn_att");
  RegisterOperator<VRXTruskBidEmbGrnnAttOp2>("__vrx__trusk_bid_emb_grnn_att2");
  RegisterOperator<VRXTruskBidEmbAttOp>("__vrx__trusk_bid_emb_att");
  RegisterOperator<VRXTruskMatchConvTopkOp>("__vrx__trusk_match_conv_topk");
  RegisterOperator<VRXTruskMergeAllOp>("__vrx__trusk_merge_all");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// The shared operator of "generate_proposals" and "generate_proposals_v2":
// the binding, the shape checks and the placeholder outputs. Version 2
// reads "ImShape" in place of "ImInfo", reads "pixel_offset" and does not
// compare the score channels with the anchors per cell.
#pragma once

#include <string>
#include <type_traits>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/op_with_param.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace operators {

// ParamT selects the version at compile time, and both versions share one body. The base depends
// on the template parameter, so its members are reached through this->.
template <typename ParamT>
class ProposalsOpBase : public OpWithParam<ParamT> {
 public:
  // Any record other than GenerateProposalsV2Param is handled as version 1.
  static constexpr bool kV2 = std::is_same<ParamT, GenerateProposalsV2Param>::value;

  explicit ProposalsOpBase(const std::string& type) : OpWithParam<ParamT>(type) {}

  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    ParamT& p = this->param_;
    p.Scores = BindInput(op_desc, scope, "Scores", kVarLabel);
    p.BboxDeltas = BindInput(op_desc, scope, "BboxDeltas", kVarLabel);
    // The branch not taken is discarded at instantiation, so each record needs only its own image
    // field, ImShape or ImInfo.
    if constexpr (kV2) {
      p.ImShape = BindInput(op_desc, scope, "ImShape", kVarLabel);
    } else {
      p.ImInfo = BindInput(op_desc, scope, "ImInfo", kVarLabel);
    }
    p.Anchors = BindInput(op_desc, scope, "Anchors", kVarLabel);
    p.Variances = BindInput(op_desc, scope, "Variances", kVarLabel);
    p.pre_nms_topN = Attr<int32_t>(op_desc, "pre_nms_topN");
    p.post_nms_topN = Attr<int32_t>(op_desc, "post_nms_topN");
    p.nms_thresh = Attr<float>(op_desc, "nms_thresh");
    p.min_size = Attr<float>(op_desc, "min_size");
    p.eta = Attr<float>(op_desc, "eta");
    if constexpr (kV2) OptionalAttr(op_desc, "pixel_offset", &p.pixel_offset);
    p.RpnRois = BindOutput(op_desc, scope, "RpnRois", kVarLabel);
    p.RpnRoiProbs = BindOutput(op_desc, scope, "RpnRoiProbs", kVarLabel);
    // These two outputs are neither tested in CheckShape nor sized in InferShapeImpl, so code that
    // uses them cannot count on this class for either.
    p.RpnRoisLod = BindOptionalOutput(op_desc, scope, "RpnRoisLod");
    p.RpnRoisNum = BindOptionalOutput(op_desc, scope, "RpnRoisNum");
    return true;
  }

  bool CheckShape() const override {
    // The local reference gives the inherited member its plain name, which unqualified lookup
    // would not find in a dependent base.
    const ParamT& param_ = this->param_;
    CHECK_OR_FALSE(param_.Scores);
    CHECK_OR_FALSE(param_.BboxDeltas);
    if constexpr (kV2) {
      CHECK_OR_FALSE(param_.ImShape);
    } else {
      CHECK_OR_FALSE(param_.ImInfo);
    }
    CHECK_OR_FALSE(param_.Anchors);
    CHECK_OR_FALSE(param_.Variances);
    CHECK_OR_FALSE(param_.RpnRois);
    CHECK_OR_FALSE(param_.RpnRoiProbs);
    const DDim& scores_dims = param_.Scores->dims();
    const DDim& bbox_deltas_dims = param_.BboxDeltas->dims();
    const DDim& anchors_dims = param_.Anchors->dims();
    const DDim& vars_dims = param_.Variances->dims();
    // Extent 1 of both is read below: a lower rank is refused first.
    CHECK_OR_FALSE(scores_dims.size() == 4);
    CHECK_OR_FALSE(bbox_deltas_dims.size() == 4);
    // Each anchor has one score channel and four delta channels: scores of [1, 3, 20, 20] need
    // deltas of [1, 12, 20, 20].
    CHECK_OR_FALSE(bbox_deltas_dims[1] == 4 * scores_dims[1]);
    if constexpr (!kV2) {
      // The rank comes first because extent 2, the anchors per cell, is read next.
      CHECK_OR_FALSE(anchors_dims.size() >= 3);
      CHECK_OR_FALSE(scores_dims[1] == anchors_dims[2]);
    }
    // Every anchor needs its own variances, so the two shapes must match in full.
    CHECK_OR_FALSE(anchors_dims == vars_dims);
    return true;
  }

  bool InferShapeImpl() const override {
    // The -1 stands for a number of rows not known at this point; only the widths are fixed, four
    // values per box and one per score.
    this->param_.RpnRois->Resize({-1, 4});
    this->param_.RpnRoiProbs->Resize({-1, 1});
    return true;
  }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

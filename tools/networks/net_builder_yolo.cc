// The layers of the YOLO heads and their post-processing.
#include "tools/networks/net_builder.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

// The block declares a copy of the shape with batch -1, while net_.shapes keeps the extents as
// given, so shape() still answers with the real batch. The shape needs at least one extent, since
// the first is overwritten.
std::string NetBuilder::IntInput(const std::string& name, std::vector<int64_t> shape) {
  std::vector<int64_t> declared = shape;
  declared[0] = -1;
  block_->AddTensorVar(name, mw::var_type::kInt32, std::move(declared));
  net_.shapes.emplace(name, std::move(shape));
  // The column is the number of inputs so far, so the name is appended only after this call: the
  // first input gets 0, the next 1.
  block_->AddFeed(name, static_cast<int32_t>(net_.inputs.size()))
      .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  net_.inputs.push_back(name);
  return name;
}

// How many detections there are is known only at run time, so {1, 6} stands for one row of label,
// score and four box values. Only the detections are returned.
std::string NetBuilder::MulticlassNms3(const std::string& boxes, const std::string& scores,
                                       const NmsSpec& spec, bool normalized) {
  const std::string& out = Var("detections", {1, 6});
  // MatrixNms declares the same three names, so a network can hold one of the two operators, once.
  block_->AddTensorVar("detections.index", mw::var_type::kInt32, {-1, 1});
  block_->AddTensorVar("detections.count", mw::var_type::kInt32, {-1});
  block_->AddOp("multiclass_nms3")
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW))
      .Input("BBoxes", {boxes})
      .Input("Scores", {scores})
      .Output("Out", {out})
      .Output("Index", {"detections.index"})
      .Output("NmsRoisNum", {"detections.count"})
      .SetInt("background_label", spec.background_label)
      .SetFloat("score_threshold", spec.score_threshold)
      .SetInt("nms_top_k", spec.nms_top_k)
      .SetFloat("nms_threshold", spec.nms_threshold)
      .SetFloat("nms_eta", spec.nms_eta)
      .SetInt("keep_top_k", spec.keep_top_k)
      .SetBool("normalized", normalized);
  return out;
}

// Row i of the scores belongs to row i of the boxes. The scores come out as [N, M, C] and must be
// transposed before an NMS, which takes [N, C, M].
std::pair<std::string, std::string> NetBuilder::YoloBox(const std::string& head,
                                                        const std::string& img_size,
                                                        const std::string& prefix,
                                                        const YoloBoxSpec& spec) {
  const std::vector<int64_t>& s = shape(head);
  // Six anchor values are three pairs; on a 13 x 13 head they give 3 * 13 * 13 = 507 boxes. With
  // one class such a head has 3 * (5 + 1) = 18 channels.
  const int64_t boxes = static_cast<int64_t>(spec.anchors.size() / 2) * s[2] * s[3];
  const std::string& b = Var(prefix + ".boxes", {s[0], boxes, 4});
  const std::string& c = Var(prefix + ".scores", {s[0], boxes, spec.class_num});
  block_->AddOp("yolo_box")
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW))
      .Input("X", {head})
      .Input("ImgSize", {img_size})
      .Output("Boxes", {b})
      .Output("Scores", {c})
      .SetInts("anchors", spec.anchors)
      .SetInt("class_num", spec.class_num)
      .SetFloat("conf_thresh", spec.conf_thresh)
      .SetInt("downsample_ratio", spec.downsample_ratio)
      .SetBool("clip_bbox", spec.clip_bbox)
      .SetFloat("scale_x_y", spec.scale_x_y);
  return {b, c};
}

// Matrix NMS lowers the scores of overlapping boxes instead of dropping boxes at an overlap limit,
// so there is no nms_threshold; post_threshold cuts on the lowered scores. gaussian_sigma matters
// only with use_gaussian. The count's slot is "RoisNum" here but "NmsRoisNum" in multiclass_nms3.
std::string NetBuilder::MatrixNms(const std::string& boxes, const std::string& scores,
                                  const MatrixNmsSpec& spec) {
  const std::string& out = Var("detections", {1, 6});
  block_->AddTensorVar("detections.index", mw::var_type::kInt32, {-1, 1});
  block_->AddTensorVar("detections.count", mw::var_type::kInt32, {-1});
  block_->AddOp("matrix_nms")
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW))
      .Input("BBoxes", {boxes})
      .Input("Scores", {scores})
      .Output("Out", {out})
      .Output("Index", {"detections.index"})
      .Output("RoisNum", {"detections.count"})
      .SetInt("background_label", spec.background_label)
      .SetFloat("score_threshold", spec.score_threshold)
      .SetFloat("post_threshold", spec.post_threshold)
      .SetInt("nms_top_k", spec.nms_top_k)
      .SetInt("keep_top_k", spec.keep_top_k)
      .SetBool("normalized", spec.normalized)
      .SetBool("use_gaussian", spec.use_gaussian)
      .SetFloat("gaussian_sigma", spec.gaussian_sigma);
  return out;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik

/*
 * Builds three detection programs without weights and returns them as serialized bytes: two that
 * pair independent operators, and one that runs a RetinaNet tail over several feature levels. Each
 * declares its variables, feeds, operators and fetches in that order, and a small local helper
 * pins every operator to a host kernel. In the RetinaNet program, a loop builds the anchors level
 * by level and collects the variable names that the final detection operator takes as lists.
 */
#include "tools/networks/detection_models.h"

#include <string>
#include <vector>

#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

// The two operators share nothing but the program: boxes and im_info lead to clipped, geo leads to
// quads.
std::string BoxClipPolygonModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("boxes", mw::var_type::kFP32, {-1, 4});
  b.AddTensorVar("im_info", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("geo", mw::var_type::kFP32, {-1, 8, 3, 5});
  b.AddTensorVar("clipped", mw::var_type::kFP32, {-1, 4});
  b.AddTensorVar("quads", mw::var_type::kFP32, {-1, 8, 3, 5});
  // Feeds and fetches pass kAny since they only move tensors, while the computing operators ask
  // for the float kernel.
  const auto host = [](mw::OpDef& op, PrecisionType p) {
    op.KernelType("def", TARGET(kHost), p, DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("boxes", 0), PRECISION(kAny));
  host(b.AddFeed("im_info", 1), PRECISION(kAny));
  host(b.AddFeed("geo", 2), PRECISION(kAny));
  host(b.AddOp("box_clip")
           .Input("Input", {"boxes"})
           .Input("ImInfo", {"im_info"})
           .Output("Output", {"clipped"}),
       PRECISION(kFloat));
  host(b.AddOp("polygon_box_transform").Input("Input", {"geo"}).Output("Output", {"quads"}),
       PRECISION(kFloat));
  host(b.AddFetch("clipped", 0), PRECISION(kAny));
  host(b.AddFetch("quads", 1), PRECISION(kAny));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

std::string CropDensityPriorModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {2, 3, 4});
  b.AddTensorVar("feat", mw::var_type::kFP32, {1, 1, 2, 2});
  b.AddTensorVar("image", mw::var_type::kFP32, {1, 3, 8, 8});
  b.AddTensorVar("box", mw::var_type::kFP32, {1, 2, 2});
  // One fixed size with one ratio at density 1 makes a single prior per cell, hence the 1 in the
  // third dimension. Changing any of those attributes changes this shape and that of vars.
  b.AddTensorVar("priors", mw::var_type::kFP32, {2, 2, 1, 4});
  b.AddTensorVar("vars", mw::var_type::kFP32, {2, 2, 1, 4});
  // Takes the layout as well, because crop is requested with kAny and the other operators with
  // kNCHW.
  const auto host = [](mw::OpDef& op, const char* alias, PrecisionType p, DataLayoutType l) {
    op.KernelType(alias, TARGET(kHost), p, l);
  };
  host(b.AddFeed("x", 0), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFeed("feat", 1), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFeed("image", 2), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  // box = x[1:2, 1:3, 1:3]
  host(b.AddOp("crop")
           .Input("X", {"x"})
           .Output("Out", {"box"})
           .SetInts("shape", {1, 2, 2})
           .SetInts("offsets", {1, 1, 1}),
       "def", PRECISION(kFloat), DATALAYOUT(kAny));
  // One box of size 4 per cell of the 2x2 map over an 8x8 image (step 4).
  host(b.AddOp("density_prior_box")
           .Input("Input", {"feat"})
           .Input("Image", {"image"})
           .Output("Boxes", {"priors"})
           .Output("Variances", {"vars"})
           .SetBool("clip", false)
           .SetFloats("fixed_sizes", {4.f})
           .SetFloats("fixed_ratios", {1.f})
           .SetInts("densities", {1})
           .SetFloats("variances", {0.1f, 0.1f, 0.2f, 0.2f})
           .SetFloat("offset", 0.5f),
       "def", PRECISION(kFloat), DATALAYOUT(kNCHW));
  // The cropped box comes first, then the priors and their variances, so callers must read the
  // outputs in that order.
  host(b.AddFetch("box", 0), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFetch("priors", 1), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFetch("vars", 2), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

namespace retinanet_model {

// Gives 128, 32 and 8 anchors for levels 0, 1 and 2; l must be below kLevels. The reshaped anchors
// of a level have this many rows.
int Anchors(int l) { return kSide[l] * kSide[l] * kAnchorsPerCell; }

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // The defaults suit the computing operators; feeds, fetches and the reshape override the
  // precision.
  const auto host = [](mw::OpDef& op, PrecisionType p = PRECISION(kFloat),
                       DataLayoutType l = DATALAYOUT(kNCHW)) {
    op.KernelType("def", TARGET(kHost), p, l);
  };
  std::vector<std::string> boxes, scores, anchors;
  int feed = 0;
  for (int l = 0; l < kLevels; ++l) {
    const std::string s = std::to_string(l);
    // Every variable gets the nominal shape {1}, whatever it holds at run time, so these
    // declarations say nothing about the real sizes.
    for (const std::string& v :
         {"feat" + s, "box" + s, "score" + s, "grid" + s, "var" + s, "anchor" + s, "xshape" + s}) {
      b.AddTensorVar(v, mw::var_type::kFP32, {1});
    }
    // Level l takes feed columns 3l to 3l + 2 as features, deltas and scores. With three levels
    // that uses 0 to 8 and leaves 9 for im.
    for (const std::string& v : {"feat" + s, "box" + s, "score" + s}) {
      host(b.AddFeed(v, feed++), PRECISION(kAny));
    }
    // Input pixels per map cell: 8, 16 and 32 for sides 8, 4 and 2. Anchor sizes are twice that,
    // so 16, 32 and 64.
    const float stride = 64.f / kSide[l];
    // One size times two aspect ratios gives two anchors per cell, which must agree with
    // kAnchorsPerCell or Anchors() miscounts.
    host(b.AddOp("anchor_generator")
             .Input("Input", {"feat" + s})
             .Output("Anchors", {"grid" + s})
             .Output("Variances", {"var" + s})
             .SetFloats("anchor_sizes", {2 * stride})
             .SetFloats("aspect_ratios", {0.5f, 2.f})
             .SetFloats("stride", {stride, stride}));
    // Flattens the grid of anchors into one row of four coordinates per anchor, the form in which
    // they are passed on to the detection operator.
    host(b.AddOp("reshape2")
             .Input("X", {"grid" + s})
             .Output("Out", {"anchor" + s})
             .Output("XShape", {"xshape" + s})
             .SetInts("shape", {-1, 4}),
         PRECISION(kAny), DATALAYOUT(kAny));
    // The three lists grow together, so the same position in each refers to the same level.
    boxes.push_back("box" + s);
    scores.push_back("score" + s);
    anchors.push_back("anchor" + s);
  }
  b.AddTensorVar("im", mw::var_type::kFP32, {1});
  b.AddTensorVar("dets", mw::var_type::kFP32, {1});
  host(b.AddFeed("im", feed++), PRECISION(kAny));
  host(b.AddOp("retinanet_detection_output")
           .Input("BBoxes", boxes)
           .Input("Scores", scores)
           .Input("Anchors", anchors)
           .Input("ImInfo", {"im"})
           .Output("Out", {"dets"})
           .SetFloat("score_threshold", kScoreThreshold)
           .SetInt("nms_top_k", kNmsTopK)
           .SetFloat("nms_threshold", kNmsThreshold)
           .SetFloat("nms_eta", 1.f)
           .SetInt("keep_top_k", kKeepTopK));
  host(b.AddFetch("dets", 0), PRECISION(kAny));
  // Returns the anchors after the detections, level l in column 1 + l, so a caller can recompute
  // the expected detections from the very anchors the model used.
  for (int l = 0; l < kLevels; ++l) {
    host(b.AddFetch("anchor" + std::to_string(l), 1 + l), PRECISION(kAny));
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

}  // namespace retinanet_model

}  // namespace networks
}  // namespace zent
}  // namespace morvik

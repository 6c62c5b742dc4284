// The first stage of a two-level detector through the light predictor:
// anchor_generator and generate_proposals_v2 per level, collect_fpn_proposals
// over both, distribute_fpn_proposals back to the levels, and roi_align per
// level with the per-level counts, at batch 1 and 2 and at 1 and 4 threads.
// Checked per operator: the collected boxes are cut to post_nms_topN over
// the batch and clipped to the image, the restore index maps the levels
// back to them, and every pooled cell matches a plain double loop over the
// level's boxes and images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/box_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Level l (2, 3): an s x s map of stride 32 / s over a 32 x 32 image.
constexpr int kSide[2] = {8, 4};
constexpr int kChannels = 3;
// Lower than the 20 boxes the two levels can offer per image, so the cut by score really takes
// place, even at batch 1.
constexpr int kPostNms = 12;
// The head: classes and the fc weights (features C * 2 * 2 per box).
constexpr int kClasses = 3;
// Three channels of 2 x 2 pooled cells make 12 features per box, the number of rows in both weight
// matrices.
constexpr int kFeatures = kChannels * 4;
// The seeds of these four functions are fixed, so the weights written into the model and those
// used by the reference are the same.
std::vector<float> ClsWeights() { return test::RandomFloats(kFeatures * kClasses, 41, -2.f, 2.f); }
std::vector<float> ClsBias() { return test::RandomFloats(kClasses, 42, -0.5f, 0.5f); }
// Four deltas for each of three classes, stored feature by feature: 12 rows of 12 values. The
// narrow range keeps the decoded boxes close to the boxes they start from.
std::vector<float> BoxWeights() {
  return test::RandomFloats(kFeatures * kClasses * 4, 43, -0.1f, 0.1f);
}
std::vector<float> BoxBias() { return test::RandomFloats(kClasses * 4, 44, -0.1f, 0.1f); }

// With `tail`, the second stage follows: the pooled boxes of both levels
// concatenated, an fc head with softmax scores and box deltas decoded
// against the boxes (box_coder on axis 1, unnormalised), and multiclass_nms3
// over them in the LoD layout with collect's counts.
std::string ModelBytes(bool tail = false) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  const auto host = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  // Feeds and fetches use any precision, since not every tensor passing through them is float: the
  // restore index is read as int32.
  const auto io = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  };
  // The {1} is no promise about run-time shapes: the test resizes the inputs itself, and the
  // outputs have as many rows as there are boxes.
  for (const char* v : {"feat2", "feat3", "scores2", "deltas2", "scores3", "deltas3", "im",
                        "anchors2", "vars2", "anchors3", "vars3", "rois2", "probs2", "num2",
                        "rois3", "probs3", "num3", "fpn", "fpn_num", "l2", "l3", "n2", "n3",
                        "restore", "out2", "out3"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {1});
  }
  int feed = 0;
  // The order of this list fixes the input numbers that Feed() relies on: 0 and 1 for the maps, 2
  // + 2l and 3 + 2l for the scores and deltas of level l, and 6 for the image sizes.
  for (const char* v : {"feat2", "feat3", "scores2", "deltas2", "scores3", "deltas3", "im"}) {
    io(b.AddFeed(v, feed++));
  }
  for (int l = 0; l < 2; ++l) {
    const std::string s = std::to_string(l + 2);
    // Stride 4 for the 8 x 8 map and 8 for the 4 x 4 map, so the anchor sizes are 8 and 16. One
    // size with two aspect ratios gives two anchors per cell, which is why the fed scores have 2
    // channels and the deltas 8.
    const float stride = 32.f / kSide[l];
    host(b.AddOp("anchor_generator")
             .Input("Input", {"feat" + s})
             .Output("Anchors", {"anchors" + s})
             .Output("Variances", {"vars" + s})
             .SetFloats("anchor_sizes", {2 * stride})
             .SetFloats("aspect_ratios", {0.5f, 2.f})
             .SetFloats("stride", {stride, stride})
             .SetFloats("variances", {1, 1, 1, 1}));
    // Of the 128 anchors of level 2 the best 40 enter the suppression, while the 32 of level 3 all
    // fit. At most 10 boxes per image leave each level.
    host(b.AddOp("generate_proposals_v2")
             .Input("Scores", {"scores" + s})
             .Input("BboxDeltas", {"deltas" + s})
             .Input("ImShape", {"im"})
             .Input("Anchors", {"anchors" + s})
             .Input("Variances", {"vars" + s})
             .Output("RpnRois", {"rois" + s})
             .Output("RpnRoiProbs", {"probs" + s})
             .Output("RpnRoisNum", {"num" + s})
             .SetInt("pre_nms_topN", 40)
             .SetInt("post_nms_topN", 10)
             .SetFloat("nms_thresh", 0.7f)
             .SetFloat("min_size", 1.f)
             .SetFloat("eta", 1.f));
  }
  // The three input lists run in parallel: entry l of each must come from the same level.
  host(b.AddOp("collect_fpn_proposals")
           .Input("MultiLevelRois", {"rois2", "rois3"})
           .Input("MultiLevelScores", {"probs2", "probs3"})
           .Input("MultiLevelRoIsNum", {"num2", "num3"})
           .Output("FpnRois", {"fpn"})
           .Output("RoisNum", {"fpn_num"})
           .SetInt("post_nms_topN", kPostNms));
  // A box goes to level 3 + log2(sqrt(area) / 16), rounded down and held within 2..3. An 8 x 8 box
  // lands on level 2 and a 20 x 20 box on level 3.
  host(b.AddOp("distribute_fpn_proposals")
           .Input("FpnRois", {"fpn"})
           .Input("RoisNum", {"fpn_num"})
           .Output("MultiFpnRois", {"l2", "l3"})
           .Output("MultiLevelRoIsNum", {"n2", "n3"})
           .Output("RestoreIndex", {"restore"})
           .SetInt("min_level", 2)
           .SetInt("max_level", 3)
           .SetInt("refer_level", 3)
           .SetInt("refer_scale", 16));
  for (int l = 0; l < 2; ++l) {
    const std::string s = std::to_string(l + 2);
    // Boxes are in image pixels and the scale brings them onto the map: 8 / 32 = 0.25 for level 2
    // and 0.125 for level 3. The pooled size and sampling ratio of 2 are written out as literals
    // in RefRoiAlign(), so they have to change together.
    host(b.AddOp("roi_align")
             .Input("X", {"feat" + s})
             .Input("ROIs", {"l" + s})
             .Input("RoisNum", {"n" + s})
             .Output("Out", {"out" + s})
             .SetFloat("spatial_scale", kSide[l] / 32.f)
             .SetInt("pooled_height", 2)
             .SetInt("pooled_width", 2)
             .SetInt("sampling_ratio", 2));
  }
  // The tests read outputs by these numbers: 0 the collected boxes, 1 the restore index, 2 and 3
  // the level boxes, 4 and 5 the pooled cells. The tail continues the count, so the first six stay
  // the same with or without it.
  int fetch = 0;
  for (const char* v : {"fpn", "restore", "l2", "l3", "out2", "out3"}) io(b.AddFetch(v, fetch++));
  mw::ContainerWriter writer(2);
  if (tail) {
    const auto arm = [](mw::OpDef& op, PrecisionType p) {
      op.KernelType("def", TARGET(kARM), p, DATALAYOUT(kNCHW));
    };
    for (const char* v : {"rois", "pooled", "logits", "prob", "deltas", "deltas3", "xshape",
                          "decoded", "dets", "index", "dets_num"}) {
      b.AddTensorVar(v, mw::var_type::kFP32, {1});
    }
    // These shapes are repeated where the parameters are written below, and both must match the
    // sizes of the weight functions.
    b.AddTensorVar("cls_w", mw::var_type::kFP32, {kFeatures, kClasses}, true);
    b.AddTensorVar("cls_b", mw::var_type::kFP32, {kClasses}, true);
    b.AddTensorVar("box_w", mw::var_type::kFP32, {kFeatures, kClasses * 4}, true);
    b.AddTensorVar("box_b", mw::var_type::kFP32, {kClasses * 4}, true);
    // Boxes and pooled cells are joined in the same level order, so row r of one belongs to row r
    // of the other. Swapping the inputs of one concat would pair features with the wrong boxes.
    arm(b.AddOp("concat").Input("X", {"l2", "l3"}).Output("Out", {"rois"}).SetInt("axis", 0),
        PRECISION(kAny));
    arm(b.AddOp("concat").Input("X", {"out2", "out3"}).Output("Out", {"pooled"}).SetInt("axis", 0),
        PRECISION(kAny));
    // With one leading dimension kept, each N x 3 x 2 x 2 row is flattened to 12 features before
    // the product.
    arm(b.AddOp("fc")
            .Input("Input", {"pooled"})
            .Input("W", {"cls_w"})
            .Input("Bias", {"cls_b"})
            .Output("Out", {"logits"})
            .SetInt("in_num_col_dims", 1),
        PRECISION(kFloat));
    arm(b.AddOp("softmax").Input("X", {"logits"}).Output("Out", {"prob"}).SetInt("axis", -1),
        PRECISION(kFloat));
    arm(b.AddOp("fc")
            .Input("Input", {"pooled"})
            .Input("W", {"box_w"})
            .Input("Bias", {"box_b"})
            .Output("Out", {"deltas"})
            .SetInt("in_num_col_dims", 1),
        PRECISION(kFloat));
    // Splits the 12 deltas of a box into one group of four per class, the layout in which
    // box_coder decodes each class against the box of its row.
    b.AddOp("reshape2")
        .Input("X", {"deltas"})
        .Output("Out", {"deltas3"})
        .Output("XShape", {"xshape"})
        .SetInts("shape", {-1, kClasses, 4})
        .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
    host(b.AddOp("box_coder")
             .Input("PriorBox", {"rois"})
             .Input("TargetBox", {"deltas3"})
             .Output("OutputBox", {"decoded"})
             .SetString("code_type", "decode_center_size")
             .SetBool("box_normalized", false)
             .SetInt("axis", 1));
    // The rows arrive in level order while fpn_num counts them per image. The two agree when all
    // rows belong to one image, so the tail is meant for batch 1, which is what its test feeds.
    // The thresholds are repeated in the reference parameters of that test.
    host(b.AddOp("multiclass_nms3")
             .Input("BBoxes", {"decoded"})
             .Input("Scores", {"prob"})
             .Input("RoisNum", {"fpn_num"})
             .Output("Out", {"dets"})
             .Output("Index", {"index"})
             .Output("NmsRoisNum", {"dets_num"})
             .SetInt("background_label", 0)
             .SetFloat("score_threshold", 0.2f)
             .SetInt("nms_top_k", -1)
             .SetFloat("nms_threshold", 0.3f)
             .SetFloat("nms_eta", 1.f)
             .SetInt("keep_top_k", 8)
             .SetBool("normalized", false));
    // Become outputs 6 and 7. The probabilities are fetched as well so that the head can be
    // checked apart from the suppression.
    io(b.AddFetch("dets", fetch++));
    io(b.AddFetch("prob", fetch++));
    writer.AddParam(mw::MakeParam("cls_w", {kFeatures, kClasses}, ClsWeights()))
        .AddParam(mw::MakeParam("cls_b", {kClasses}, ClsBias()))
        .AddParam(mw::MakeParam("box_w", {kFeatures, kClasses * 4}, BoxWeights()))
        .AddParam(mw::MakeParam("box_b", {kClasses * 4}, BoxBias()));
  }
  writer.set_program(prog);
  return writer.ToBytes();
}

// Copies the elements out as float; the int32 restore index has to be read directly instead.
std::vector<float> Values(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

// Pooled 2 x 2 cells, 2 x 2 samples, of one box over one image's planes.
std::vector<double> RefRoiAlign(const std::vector<float>& map, int n, int side, double scale,
                                const float* box) {
  std::vector<double> out;
  // Corners are scaled without a half-pixel shift. On level 2 a box from x = 8 to x = 24 starts at
  // 2 and is 4 cells wide.
  const double x0 = box[0] * scale, y0 = box[1] * scale;
  // A box narrower than one cell is widened to one, so its samples stay apart instead of falling
  // on a single point.
  const double w = std::max((box[2] - box[0]) * scale, 1.0);
  const double h = std::max((box[3] - box[1]) * scale, 1.0);
  for (int c = 0; c < kChannels; ++c) {
    const float* p = map.data() + (n * kChannels + c) * side * side;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        double sum = 0;
        for (int iy = 0; iy < 2; ++iy)
          for (int ix = 0; ix < 2; ++ix) {
            // Each pooled cell covers half the box and holds two samples per axis, a quarter of
            // the box apart. For y0 = 2 and h = 4 they lie at 2.5 and 3.5 in the first cell, then
            // at 4.5 and 5.5 in the second.
            double y = y0 + i * h / 2 + (iy + 0.5) * h / 4;
            double x = x0 + j * w / 2 + (ix + 0.5) * w / 4;
            // A sample more than one cell before the map, or past its side, adds nothing, yet the
            // sum is still divided by 4. One just outside is moved onto the edge instead.
            if (y < -1 || y > side || x < -1 || x > side) continue;
            y = std::min(std::max(y, 0.0), side - 1.0);
            x = std::min(std::max(x, 0.0), side - 1.0);
            const int yl = static_cast<int>(y), xl = static_cast<int>(x);
            // On the last row or column the upper neighbour would lie outside the map, so it falls
            // back to the same cell. The fraction is 0 there, and the value is unchanged.
            const int yh = std::min(yl + 1, side - 1), xh = std::min(xl + 1, side - 1);
            const double ly = y - yl, lx = x - xl;
            sum += (1 - ly) * (1 - lx) * p[yl * side + xl] + (1 - ly) * lx * p[yl * side + xh] +
                   ly * (1 - lx) * p[yh * side + xl] + ly * lx * p[yh * side + xh];
          }
        // Pushed by channel, row and column, the order in which the pooled tensor stores a box.
        out.push_back(sum / 4);
      }
  }
  return out;
}

// Holds the maps of both levels, the one input the references need again; boxes are taken from the
// predictor's outputs.
struct Fed {
  std::vector<std::vector<float>> feats;
};

// Random maps, scores and deltas for a batch; the image is 32 x 32.
Fed Feed(DizirPredictor* predictor, int batch) {
  Fed fed;
  fed.feats.resize(2);
  for (int l = 0; l < 2; ++l) {
    const int64_t s = kSide[l];
    // The seed depends on the level and not on the thread count, so runs with the same batch get
    // the same data.
    fed.feats[l] = test::RandomFloats(batch * kChannels * s * s, 11 + l, -1.f, 1.f);
    TensorZent* f = predictor->GetInput(l);
    f->Resize({batch, kChannels, s, s});
    std::copy(fed.feats[l].begin(), fed.feats[l].end(), f->mutable_data<float>());
    TensorZent* sc = predictor->GetInput(2 + 2 * l);
    sc->Resize({batch, 2, s, s});
    // The count comes from the tensor itself, so the Resize above has to come first.
    const std::vector<float> sv = test::RandomFloats(sc->numel(), 21 + l, 0.f, 1.f);
    std::copy(sv.begin(), sv.end(), sc->mutable_data<float>());
    TensorZent* d = predictor->GetInput(3 + 2 * l);
    d->Resize({batch, 8, s, s});
    const std::vector<float> dv = test::RandomFloats(d->numel(), 31 + l, -0.2f, 0.2f);
    std::copy(dv.begin(), dv.end(), d->mutable_data<float>());
  }
  TensorZent* im = predictor->GetInput(6);
  im->Resize({batch, 2});
  // Height and width for each image, hence two values per batch entry.
  std::fill_n(im->mutable_data<float>(), 2 * batch, 32.f);
  return fed;
}

TEST(TwoStageModel, ProposalsLevelsAndPoolingThroughThePredictor) {
  const std::string bytes = ModelBytes();
  for (int threads : {1, 4}) {
    for (int batch : {1, 2}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, batch " + std::to_string(batch));
      // Device, log and predictor are new for each combination, so no run can lean on what an
      // earlier one left behind.
      test::ScopedDevice dev;
      dev.Threads(threads);
      test::LogRecorder log;
      DizirPredictor predictor(bytes, true);
      EXPECT_FALSE(log.Contains("No kernels found"));
      const std::vector<std::vector<float>> feats = Feed(&predictor, batch).feats;
      predictor.Run();

      const TensorZent* fpn = predictor.GetOutput(0);
      ASSERT_EQ(fpn->lod().size(), 1u);
      // Offsets of the images within the collected boxes: one more entry than there are images.
      const std::vector<uint64_t>& images = fpn->lod()[0];
      ASSERT_EQ(images.size(), static_cast<size_t>(batch + 1));
      EXPECT_EQ(fpn->dims()[0], kPostNms);  // 2 levels x 10 per image pass the cut
      const std::vector<float> boxes = Values(fpn);
      for (float v : boxes) {
        EXPECT_GE(v, 0.f);
        EXPECT_LE(v, 31.f);  // clipped to the image
      }
      // The levels concatenated, read through the restore index.
      const TensorZent* restore = predictor.GetOutput(1);
      std::vector<float> concat;
      for (int l = 0; l < 2; ++l) {
        const std::vector<float> v = Values(predictor.GetOutput(2 + l));
        concat.insert(concat.end(), v.begin(), v.end());
      }
      // Distribution may reorder boxes but neither drop nor repeat them. The test stops here on a
      // mismatch because the restore index is used to address this vector next.
      ASSERT_EQ(concat.size(), boxes.size());
      std::vector<float> back;
      for (int64_t g = 0; g < restore->numel(); ++g) {
        // Entry g says which row of the joined levels holds collected box g. If box 0 went to
        // level 3 and box 1 to level 2, the join is {box 1, box 0} and the index {1, 0}.
        const int32_t k = restore->data<int32_t>()[g];
        back.insert(back.end(), &concat[k * 4], &concat[k * 4] + 4);
      }
      // Exact equality is right here: the boxes are copied between the operators, with no
      // arithmetic on them.
      EXPECT_EQ(back, boxes);
      // roi_align of every level box against the plain loop, over the
      // image the level's LoD gives it.
      for (int l = 0; l < 2; ++l) {
        const TensorZent* level = predictor.GetOutput(2 + l);
        const TensorZent* pooled = predictor.GetOutput(4 + l);
        ASSERT_EQ(pooled->dims()[0], level->dims()[0]);
        const std::vector<uint64_t>& off = level->lod()[0];
        ASSERT_EQ(off.size(), static_cast<size_t>(batch + 1));
        std::vector<double> want;
        for (int n = 0; n < batch; ++n) {
          // Offsets {0, 3, 7} would mean that boxes 0 to 2 are pooled from image 0 and boxes 3 to
          // 6 from image 1. A level without boxes for an image gives an empty range.
          for (uint64_t r = off[n]; r < off[n + 1]; ++r) {
            const std::vector<double> v = RefRoiAlign(feats[l], n, kSide[l], kSide[l] / 32.0,
                                                      level->data<float>() + r * 4);
            want.insert(want.end(), v.begin(), v.end());
          }
        }
        EXPECT_TRUE(test::ExpectNear(std::vector<float>(want.begin(), want.end()), Values(pooled),
                                     1e-5f, 1e-5f));
      }
    }
  }
}

// The whole tail at batch 1: each operator after the first stage against
// its double reference, fed with the reference of the one before (the
// level boxes come from the predictor). The reference's score and overlap
// decisions must lie far from their thresholds.
TEST(TwoStageModel, TheSecondStageMatchesTheReferenceAtOneAndFourThreads) {
  const std::string bytes = ModelBytes(true);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    test::ScopedDevice dev;
    dev.Threads(threads);
    test::LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    const std::vector<std::vector<float>> feats = Feed(&predictor, 1).feats;
    predictor.Run();

    // Pooled features and boxes in level order, as the two concats join them.
    std::vector<double> pooled, rois;
    // Level 2 first and then level 3, matching the order of the concats, since rows are compared
    // one by one from here on.
    for (int l = 0; l < 2; ++l) {
      const TensorZent* level = predictor.GetOutput(2 + l);
      for (int64_t r = 0; r < level->dims()[0]; ++r) {
        const float* box = level->data<float>() + r * 4;
        const std::vector<double> v = RefRoiAlign(feats[l], 0, kSide[l], kSide[l] / 32.0, box);
        pooled.insert(pooled.end(), v.begin(), v.end());
        rois.insert(rois.end(), box, box + 4);
      }
    }
    const int rows = static_cast<int>(rois.size() / 4);
    // The reference loops and the suppression below work on this many rows, so a wrong count ends
    // the test early.
    ASSERT_EQ(rows, kPostNms);
    const std::vector<float> cw = ClsWeights(), cb = ClsBias(), bw = BoxWeights(), bb = BoxBias();
    std::vector<double> prob, deltas;
    for (int r = 0; r < rows; ++r) {
      const double* f = &pooled[r * kFeatures];
      std::vector<double> logits(kClasses);
      double top = -1e300, sum = 0;
      for (int c = 0; c < kClasses; ++c) {
        logits[c] = cb[c];
        // Weights are stored feature by feature: feature 2 and class 1 use entry 2 * 3 + 1 = 7.
        for (int k = 0; k < kFeatures; ++k) logits[c] += f[k] * cw[k * kClasses + c];
        top = std::max(top, logits[c]);
      }
      // Subtracting the largest logit makes the greatest exponential 1, so none can overflow. The
      // loop goes by reference because it stores each exponential back before the next line
      // divides it by the sum.
      for (double& v : logits) sum += v = std::exp(v - top);
      for (double v : logits) prob.push_back(v / sum);
      for (int j = 0; j < kClasses * 4; ++j) {
        double d = bb[j];
        // Same layout with 12 columns: feature 1 and delta 5 use entry 1 * 12 + 5 = 17.
        for (int k = 0; k < kFeatures; ++k) d += f[k] * bw[k * kClasses * 4 + j];
        deltas.push_back(d);
      }
    }
    // Checked ahead of the detections, so an error in the pooling or in the class head shows up
    // here and not just as a different set of boxes.
    EXPECT_TRUE(test::ExpectNear(std::vector<float>(prob.begin(), prob.end()),
                                 Values(predictor.GetOutput(7)), 1e-4f, 1e-5f));
    const std::vector<double> decoded = test::RefBoxDecode(
        deltas.data(), rows, kClasses, 4, rois.data(), test::RefVariance{}, false, true);
    test::RefNmsParams np;
    // These values repeat the attributes of multiclass_nms3 in the model and have to be changed
    // along with them.
    np.score_threshold = 0.2;
    np.nms_threshold = 0.3;
    np.keep_top_k = 8;
    np.normalized = false;
    test::Margin margin;
    // The offsets {0, rows} put all boxes into one image, in line with the batch of 1 fed above.
    const test::RefNmsResult want = test::RefMulticlassNmsLoD(
        decoded, prob, kClasses, {0, static_cast<uint64_t>(rows)}, np, &margin);
    // If a score or overlap lay on its threshold, float rounding in the predictor could keep a box
    // that the double reference drops, and the row counts would differ.
    EXPECT_GT(margin.value, 1e-4);
    // A detection takes six values, so more than six means at least two rows.
    ASSERT_GT(want.rows.size(), 6u);  // some detections, not every box
    const TensorZent* dets = predictor.GetOutput(6);
    ASSERT_EQ(dets->dims(), DDim({static_cast<int64_t>(want.rows.size() / 6), 6}));
    EXPECT_EQ(dets->lod(), LoD({want.offsets}));
    const std::vector<float> got = Values(dets);
    // Labels must match exactly, while the comparison after the loop allows for rounding in scores
    // and boxes. The size check above keeps want.rows[r] in range.
    for (size_t r = 0; r < got.size(); r += 6) {
      EXPECT_EQ(got[r], want.rows[r]) << "label of row " << r / 6;
    }
    EXPECT_TRUE(test::ExpectNear(std::vector<float>(want.rows.begin(), want.rows.end()), got,
                                 1e-4f, 1e-4f));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

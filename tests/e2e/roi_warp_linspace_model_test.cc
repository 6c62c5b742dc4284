// Two small models through the light predictor at 1 and 4 threads.
// roi_perspective_transform over two images: axis-aligned rectangles map
// output cells affinely, so on a linear map every sampled cell equals the
// map at its point, columns past the estimated width are masked out, and
// each region reads its own image; a trapezoid, a rotated square and a
// general quadrilateral match a reference homography. linspace feeding
// generate_proposals: ImInfo comes from linspace (reshaped to one row), and
// the proposals match a double reference (decode, clip, size filter, greedy
// suppression, cut) whose decisions lie far from their thresholds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/box_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/perspective_reference.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Builds each program in memory as serialized bytes, feeds a predictor made from those bytes, and
// compares the fetched tensors with expectations worked out beforehand or beside it in plain
// loops. The program builders fix the column numbers: tests reach inputs and outputs by index, so
// the order of feeds and fetches in a builder must match the indices used in its tests.
// Expectations do not depend on the thread count, and each count gets a fresh device scope and
// predictor. Apart from linspace, the operators get their kernel choice through one helper, which
// pins them to the host under the alias "def".
void Host(mw::OpDef& op, PrecisionType p = PRECISION(kFloat), DataLayoutType l = DATALAYOUT(kNCHW)) {
  op.KernelType("def", TARGET(kHost), p, l);
}

// Inputs are x (0) and rois (1); fetched outputs are out (0), mask (1) and idx (2). The transform
// matrix and the weights are bound because the operator is given those outputs, but they are not
// fetched.
std::string WarpModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // The {1} shape and float type are only declarations: the tests resize the inputs before running
  // and read mask and idx back as int32.
  for (const char* v : {"x", "rois", "out", "mask", "matrix", "idx", "weight"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {1});
  }
  Host(b.AddFeed("x", 0), PRECISION(kAny));
  Host(b.AddFeed("rois", 1), PRECISION(kAny));
  // The attributes are mirrored by hand in the tests: the scale of 0.5 is why corners are fed
  // doubled, and 3 x 4 is the output grid the expected loops walk.
  Host(b.AddOp("roi_perspective_transform")
           .Input("X", {"x"})
           .Input("ROIs", {"rois"})
           .Output("Out", {"out"})
           .Output("Mask", {"mask"})
           .Output("TransformMatrix", {"matrix"})
           .Output("Out2InIdx", {"idx"})
           .Output("Out2InWeights", {"weight"})
           .SetFloat("spatial_scale", 0.5f)
           .SetInt("transformed_height", 3)
           .SetInt("transformed_width", 4));
  int fetch = 0;
  for (const char* v : {"out", "mask", "idx"}) Host(b.AddFetch(v, fetch++), PRECISION(kAny));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(RoiWarpModel, RectanglesOverTwoImages) {
  constexpr int kC = 2, kH = 6, kW = 8;
  // f(image, c, x, y) = 0.5 x + 0.25 y + c + 10 * image
  std::vector<float> map;
  // Pushed in NCHW order to match the later Resize. Bilinear sampling reproduces a linear
  // function, so expected cells need no interpolation code. Within one image values reach at most
  // 0.5 * 7 + 0.25 * 5 + 1 = 5.75, so the offset of 10 makes a read from the wrong image stand
  // out.
  for (int n = 0; n < 2; ++n)
    for (int c = 0; c < kC; ++c)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) map.push_back(0.5f * x + 0.25f * y + c + 10.f * n);
  // Corners at scale 0.5 (doubled here): a 3 x 2 rectangle from (1, 1), a
  // 2 x 4 one from (0.5, 0), and a 1.5 x 2 one of image 1 from (4, 2).
  struct Rect {
    float x0, y0, w, h;
    int image;
  };
  // Regions must stay grouped by image in this order, since the LoD set on rois assigns the first
  // two to image 0 and the last to image 1. All the sampled points lie inside the 8 x 6 map, so no
  // border handling enters the expectation.
  const std::vector<Rect> rects = {{1, 1, 3, 2, 0}, {0.5f, 0, 2, 4, 0}, {4, 2, 1.5f, 2, 1}};
  std::vector<float> quads;
  for (const Rect& r : rects) {
    // Corners run top left, top right, bottom right, bottom left as x, y pairs. The first
    // rectangle is fed as 2, 2, 8, 2, 8, 6, 2, 6.
    for (float v : {r.x0, r.y0, r.x0 + r.w, r.y0, r.x0 + r.w, r.y0 + r.h, r.x0, r.y0 + r.h}) {
      quads.push_back(2 * v);
    }
  }
  const std::string bytes = WarpModel();
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    test::ScopedDevice dev;
    dev.Threads(threads);
    // Created before the predictor so that messages logged while it is built are recorded.
    test::LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    TensorZent* x = predictor.GetInput(0);
    x->Resize({2, kC, kH, kW});
    std::copy(map.begin(), map.end(), x->mutable_data<float>());
    TensorZent* rois = predictor.GetInput(1);
    rois->Resize({3, 8});
    std::copy(quads.begin(), quads.end(), rois->mutable_data<float>());
    // Offsets over regions, not coordinates: [0, 2) belongs to image 0 and [2, 3) to image 1.
    rois->set_lod({{0, 2, 3}});
    predictor.Run();

    // th = 3 rows (normalised height 2); the width estimate is
    // round(2 * w / h) + 1 columns, at most 4.
    std::vector<float> want_out;
    std::vector<int32_t> want_mask;
    for (const Rect& r : rects) {
      // The three rectangles give 4, 2 and 3 columns: 2 * 3 / 2 = 3, 2 * 2 / 4 = 1, and 2 * 1.5 /
      // 2 = 1.5, which std::round takes to 2, each plus one. This covers a full grid as well as
      // two masked ones.
      const int e = std::min(static_cast<int>(std::round(2 * r.w / r.h)) + 1, 4);
      // Number of gaps between columns; the floor of 2 keeps the divisor below at least 1 even for
      // a single column.
      const float nw = static_cast<float>(std::max(e, 2) - 1);
      // One 3 x 4 mask per region with no channel axis, so it is appended once after the channel
      // loop: 36 mask values against 72 output values.
      std::vector<int32_t> mask;
      for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 4; ++u) mask.push_back(u < e ? 1 : 0);
      for (int c = 0; c < kC; ++c)
        for (int v = 0; v < 3; ++v)
          for (int u = 0; u < 4; ++u) {
            // Grid ends land on the rectangle's edges. The second rectangle has one gap, so its
            // columns sample x = 0.5 and 2.5, and its rows y = 0, 2 and 4.
            const float px = r.x0 + u * r.w / nw, py = r.y0 + v * r.h / 2;
            want_out.push_back(u < e ? 0.5f * px + 0.25f * py + c + 10.f * r.image : 0.f);
          }
      want_mask.insert(want_mask.end(), mask.begin(), mask.end());
    }
    const TensorZent* out = predictor.GetOutput(0);
    EXPECT_EQ(out->dims(), DDim({3, kC, 3, 4}));
    EXPECT_EQ(out->lod(), LoD({{0, 2, 3}}));
    EXPECT_TRUE(test::ExpectNear(want_out, std::vector<float>(out->data<float>(), out->data<float>() + out->numel()),
                                 1e-5f, 1e-4f));
    const TensorZent* mask = predictor.GetOutput(1);
    EXPECT_EQ(std::vector<int32_t>(mask->data<int32_t>(), mask->data<int32_t>() + mask->numel()),
              want_mask);
    const TensorZent* idx = predictor.GetOutput(2);
    EXPECT_EQ(idx->dims(), DDim({3, kC, 3, 4}));
    // Counting zeros against numel checks that every index is 0.
    EXPECT_EQ(std::count(idx->data<int32_t>(), idx->data<int32_t>() + idx->numel(), 0),
              idx->numel());
  }
}

// A trapezoid and a rotated square of image 0 and a general quadrilateral
// of image 1, against the reference homography: the sampled cells equal
// the linear map at the reference point, the mask follows the region.
TEST(RoiWarpModel, QuadrilateralsThroughTheFullTransform) {
  constexpr int kC = 2, kH = 6, kW = 8, kTh = 3, kTw = 4;
  // Kept in double for the expectation; the fed map is the same function rounded to float.
  const auto f = [](int n, int c, double x, double y) { return 0.5 * x + 0.25 * y + c + 10. * n; };
  std::vector<float> map;
  for (int n = 0; n < 2; ++n)
    for (int c = 0; c < kC; ++c)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) map.push_back(static_cast<float>(f(n, c, x, y)));
  struct Region {
    test::RefQuad q;  // after the scale of 0.5
    int image;
  };
  // Each quad lists its four x values, then its four y values. The first is (1, 1), (5, 1), (4,
  // 4), (2, 4). As above, the image 1 region comes last to agree with the LoD.
  const std::vector<Region> regions = {
      {{{1, 5, 4, 2}, {1, 1, 4, 4}}, 0},
      {{{3, 5, 3, 1}, {0.5, 2.5, 4.5, 2.5}}, 0},
      {{{0.5, 6, 6.5, 1.5}, {0.5, 1.25, 4.5, 3.5}}, 1},
  };
  std::vector<float> rois;
  for (const Region& r : regions) {
    // Interleaves the separate x and y arrays into the x, y pairs the operator reads, undoing the
    // scale: the first region becomes 2, 2, 10, 2, 8, 8, 4, 8.
    for (int k = 0; k < 4; ++k) {
      rois.push_back(static_cast<float>(2 * r.q.x[k]));
      rois.push_back(static_cast<float>(2 * r.q.y[k]));
    }
  }
  std::vector<double> want_out;
  std::vector<int32_t> want_mask;
  for (const Region& r : regions) {
    // One matrix per region carries grid cells (u, v) to map points. The grid extent comes from
    // the region's own estimated width, not always the full 4 columns.
    const std::array<double, 9> h =
        test::RefHomography(r.q, test::RefWarpWidth(r.q, kTh, kTw), test::RefWarpHeight(kTh));
    std::vector<double> x, y;
    for (int v = 0; v < kTh; ++v)
      for (int u = 0; u < kTw; ++u) {
        double px, py;
        test::RefWarpPoint(h, u, v, &px, &py);
        x.push_back(px);
        y.push_back(py);
        // Decided point by point from the quad itself, where the rectangle test could use a column
        // count.
        want_mask.push_back(test::RefInConvexQuad(r.q, px, py, 1e-6) ? 1 : 0);
      }
    const size_t cells = x.size();
    for (int c = 0; c < kC; ++c)
      for (size_t i = 0; i < cells; ++i) {
        // This region's mask is the tail just appended, so its start is size minus cells: for the
        // second region 24 - 12 = 12. Both channels read the same 12 entries.
        const bool in = want_mask[want_mask.size() - cells + i] == 1;
        want_out.push_back(in ? f(r.image, c, x[i], y[i]) : 0.0);
      }
  }
  const std::string bytes = WarpModel();
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    test::ScopedDevice dev;
    dev.Threads(threads);
    DizirPredictor predictor(bytes, true);
    TensorZent* x = predictor.GetInput(0);
    x->Resize({2, kC, kH, kW});
    std::copy(map.begin(), map.end(), x->mutable_data<float>());
    TensorZent* in = predictor.GetInput(1);
    in->Resize({3, 8});
    std::copy(rois.begin(), rois.end(), in->mutable_data<float>());
    in->set_lod({{0, 2, 3}});
    predictor.Run();
    const TensorZent* out = predictor.GetOutput(0);
    ASSERT_EQ(out->dims(), DDim({3, kC, kTh, kTw}));
    EXPECT_TRUE(test::ExpectNear(
        want_out, std::vector<float>(out->data<float>(), out->data<float>() + out->numel()), 1e-4,
        1e-4));
    const TensorZent* mask = predictor.GetOutput(1);
    EXPECT_EQ(std::vector<int32_t>(mask->data<int32_t>(), mask->data<int32_t>() + mask->numel()),
              want_mask);
  }
}

// A 6 x 6 grid with 2 anchors per cell gives 72 candidates, enough for the cut to 50 before
// suppression to drop some.
constexpr int kSide = 6;
constexpr int kA = 2;

// Chains linspace, reshape2 and generate_proposals through the variables line and im. Feeds are
// start, stop, num, scores, deltas, anchors, vars (0 to 6).
std::string ProposalModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"start", "stop", "num", "line", "im", "xshape", "scores", "deltas",
                        "anchors", "vars", "rois", "probs", "rois_num"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {1});
  }
  int feed = 0;
  for (const char* v : {"start", "stop", "num", "scores", "deltas", "anchors", "vars"}) {
    Host(b.AddFeed(v, feed++), PRECISION(kAny));
  }
  // Names its kernel "float32" instead of "def", so it sets the kernel type directly rather than
  // through Host.
  b.AddOp("linspace")
      .Input("Start", {"start"})
      .Input("Stop", {"stop"})
      .Input("Num", {"num"})
      .Output("Out", {"line"})
      .SetInt("dtype", 5)
      .KernelType("float32", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kAny));
  // The fixed {1, 3} shape needs exactly three values from linspace, so num must be fed as 3.
  Host(b.AddOp("reshape2")
           .Input("X", {"line"})
           .Output("Out", {"im"})
           .Output("XShape", {"xshape"})
           .SetInts("shape", {1, 3}),
       PRECISION(kAny), DATALAYOUT(kAny));
  // The reference in the test repeats these limits as literals: 50 candidates before suppression,
  // overlap 0.5, minimum size 3, 8 results. Changing one here means changing it there too.
  Host(b.AddOp("generate_proposals")
           .Input("Scores", {"scores"})
           .Input("BboxDeltas", {"deltas"})
           .Input("ImInfo", {"im"})
           .Input("Anchors", {"anchors"})
           .Input("Variances", {"vars"})
           .Output("RpnRois", {"rois"})
           .Output("RpnRoiProbs", {"probs"})
           .Output("RpnRoisNum", {"rois_num"})
           .SetInt("pre_nms_topN", 50)
           .SetInt("post_nms_topN", 8)
           .SetFloat("nms_thresh", 0.5f)
           .SetFloat("min_size", 3.f)
           .SetFloat("eta", 1.f));
  // im is fetched as column 3 besides feeding the proposals, so a wrong linspace result shows up
  // on its own.
  int fetch = 0;
  for (const char* v : {"rois", "probs", "rois_num", "im"}) Host(b.AddFetch(v, fetch++), PRECISION(kAny));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(LinspaceProposalsModel, MatchesTheReference) {
  const int m = kSide * kSide * kA;
  const std::vector<float> scores = test::RandomFloats(m, 71, 0.f, 1.f);
  const std::vector<float> deltas = test::RandomFloats(4 * m, 72, -0.5f, 0.5f);
  std::vector<float> anchors, vars;
  // Row r is cell * kA + a. Anchors are squares of side 6 or 11 centred on multiples of 8; the
  // first is (-3, -3, 3, 3). The variances of 0.5 halve the size deltas, keeping the exponents
  // within 0.25 of zero.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int a = 0; a < kA; ++a) {
        const float s = a == 0 ? 6.f : 11.f;
        anchors.insert(anchors.end(), {x * 8.f - s / 2, y * 8.f - s / 2, x * 8.f + s / 2, y * 8.f + s / 2});
        vars.insert(vars.end(), {1, 1, 0.5f, 0.5f});
      }
  // linspace(40, 1, 3) = (40, 20.5, 1): height 40, width 20.5, scale 1.
  const double ih = 40, iw = 20.5;
  // Reference: rows (cell, anchor), the deltas' channel 4 * anchor + k.
  std::vector<double> boxes, kept_scores;
  // Collects how close each compared value comes to its threshold, for the check after
  // suppression.
  test::Margin margin;
  std::vector<int> order(m);
  for (int i = 0; i < m; ++i) order[i] = i;
  // Sorts rows by descending score, but scores are stored anchor first: row 5 is cell 2, anchor 1,
  // hence scores[1 * 36 + 2]. Stability keeps tied rows in row order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int ca = a / kA, cb = b / kA;
    return scores[(a % kA) * kSide * kSide + ca] > scores[(b % kA) * kSide * kSide + cb];
  });
  order.resize(50);
  for (int r : order) {
    const int cell = r / kA, a = r % kA;
    const double s = scores[a * kSide * kSide + cell];
    double d[4];
    // Deltas are channel first while variances follow rows. For row 5 and k = 3 that is deltas[7 *
    // 36 + 2] and vars[23].
    for (int k = 0; k < 4; ++k) d[k] = deltas[(4 * a + k) * kSide * kSide + cell] * vars[r * 4 + k];
    const float* an = &anchors[r * 4];
    // Corners are inclusive, so sizes add 1; the decoded far corners subtract it again. With zero
    // deltas the anchor (-3, -3, 3, 3) has w = 7, cx = 0.5, hw = 3.5 and decodes to itself.
    const double w = an[2] - an[0] + 1.0, h = an[3] - an[1] + 1.0;
    const double cx = an[0] + 0.5 * w + d[0] * w, cy = an[1] + 0.5 * h + d[1] * h;
    const double hw = 0.5 * w * std::exp(d[2]), hh = 0.5 * h * std::exp(d[3]);
    double box[4] = {cx - hw, cy - hh, cx - 1 + hw, cy - 1 + hh};
    // Even k are x values, clipped to 19.5, and odd k are y values, clipped to 39. A box wholly to
    // the right collapses to width 1, which the size filter then drops.
    for (int k = 0; k < 4; ++k) box[k] = std::max(std::min(box[k], (k % 2 ? ih : iw) - 1), 0.0);
    const double ws = box[2] - box[0] + 1, hs = box[3] - box[1] + 1;
    // Noted before the filter, so rejected boxes count towards the margin as well.
    margin.Note(ws, 3);
    margin.Note(hs, 3);
    margin.Note(box[0] + ws / 2, iw);
    margin.Note(box[1] + hs / 2, ih);
    if (ws >= 3 && hs >= 3 && box[0] + ws / 2 <= iw && box[1] + hs / 2 <= ih) {
      // Boxes and scores grow in step and stay in descending score order, so one index from the
      // suppression addresses both.
      boxes.insert(boxes.end(), box, box + 4);
      kept_scores.push_back(s);
    }
  }
  std::vector<int> sel = test::RefGreedyNms(boxes.data(), 4, kept_scores.data(),
                                            static_cast<int>(kept_scores.size()), -1, 0.5, 1, -1,
                                            false, &margin);
  if (sel.size() > 8) sel.resize(8);
  // Guards the random data: if a decision lay this near its threshold, float rounding in the
  // kernel could flip it and the comparison would mean little. New seeds or limits may trip it.
  // The next check rules out a nearly empty result.
  EXPECT_GT(margin.value, 1e-4);
  ASSERT_GT(sel.size(), 3u);

  const std::string bytes = ProposalModel();
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    test::ScopedDevice dev;
    dev.Threads(threads);
    test::LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    // Copies floats only, which is why num, an int32, is filled separately.
    const auto feed = [&](int i, std::vector<int64_t> dims, const std::vector<float>& v) {
      TensorZent* t = predictor.GetInput(i);
      t->Resize(dims);
      std::copy(v.begin(), v.end(), t->mutable_data<float>());
    };
    // A descending range: the step is (1 - 40) / 2 = -19.5.
    feed(0, {1}, {40.f});
    feed(1, {1}, {1.f});
    TensorZent* num = predictor.GetInput(2);
    num->Resize({1});
    num->mutable_data<int32_t>()[0] = 3;
    // Scores and deltas are channel first, anchors and variances are height, width, anchor,
    // coordinate; the reference indexing relies on both layouts.
    feed(3, {1, kA, kSide, kSide}, scores);
    feed(4, {1, 4 * kA, kSide, kSide}, deltas);
    feed(5, {kSide, kSide, kA, 4}, anchors);
    feed(6, {kSide, kSide, kA, 4}, vars);
    predictor.Run();
    const TensorZent* im = predictor.GetOutput(3);
    // Exact comparison works because 40, 20.5 and 1 are all representable in binary floating
    // point.
    EXPECT_EQ(std::vector<float>(im->data<float>(), im->data<float>() + 3),
              (std::vector<float>{40, 20.5f, 1}));
    std::vector<float> want, want_scores;
    for (int k : sel) {
      for (int j = 0; j < 4; ++j) want.push_back(static_cast<float>(boxes[k * 4 + j]));
      want_scores.push_back(static_cast<float>(kept_scores[k]));
    }
    const TensorZent* rois = predictor.GetOutput(0);
    ASSERT_EQ(rois->dims(), DDim({static_cast<int64_t>(sel.size()), 4}));
    EXPECT_EQ(rois->lod(), LoD({{0, sel.size()}}));
    EXPECT_TRUE(test::ExpectNear(want, std::vector<float>(rois->data<float>(), rois->data<float>() + rois->numel()),
                                 1e-5f, 1e-4f));
    const TensorZent* probs = predictor.GetOutput(1);
    // Scores are selected, not computed, and the reference's trip from float to double and back
    // loses nothing, so they must match exactly, order included.
    EXPECT_EQ(std::vector<float>(probs->data<float>(), probs->data<float>() + probs->numel()), want_scores);
    EXPECT_EQ(predictor.GetOutput(2)->data<int64_t>()[0], static_cast<int64_t>(sel.size()));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

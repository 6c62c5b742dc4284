// matrix_nms: the input checks in their order, every attribute read from
// the description, the optional RoisNum, outputs left to the kernel, and
// the fatal binding faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/detection.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::MatrixNmsParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Within each type the attribute values all differ (0.05, 0.1 and 3 for the floats, -1, 400 and
// 100 for the integers, false and true for the flags), so a binding that swaps two of them fails.
// The attribute test repeats them as literals, so change both places together. Passing an empty
// list describes an op whose Scores argument names no variable.
mw::OpDef Nms(std::vector<std::string> scores = {"scores"}) {
  return MakeOp("matrix_nms")
      .Input("BBoxes", {"boxes"})
      .Input("Scores", std::move(scores))
      .Output("Out", {"out"})
      .Output("Index", {"index"})
      .SetInt("background_label", -1)
      .SetFloat("score_threshold", 0.05f)
      .SetFloat("post_threshold", 0.1f)
      .SetInt("nms_top_k", 400)
      .SetInt("keep_top_k", 100)
      .SetBool("normalized", false)
      .SetBool("use_gaussian", true)
      .SetFloat("gaussian_sigma", 3.f);
}

// Out and Index start with real shapes instead of empty ones, so a test can see whether shape
// inference resized them.
std::vector<TensorSpec> Inputs(std::vector<int64_t> boxes, std::vector<int64_t> scores) {
  return {{"boxes", boxes}, {"scores", scores}, {"out", {3, 6}}, {"index", {3, 1}}};
}

// The rank checks have to come before the extents are compared: scores {2, 100} have no
// score_dims[2], and boxes {2, 400} have no box_dims[2]. The last two cases keep both ranks at 3
// and break one extent rule each: width 5 instead of 4, then 100 boxes against 99 scores.
TEST(MatrixNms, InputChecksInTheirOrder) {
  const std::vector<OpCase> cases = {
      // Passing leaves the outputs as they were: the kernel sizes them.
      {"pass", Nms(), Inputs({2, 100, 4}, {2, 21, 100}), {{"out", {3, 6}}, {"index", {3, 1}}}},
      {"score rank", Nms(), Inputs({2, 100, 4}, {2, 100}), {}, {"score_size == 3 test error!"}},
      {"box rank", Nms(), Inputs({2, 400}, {2, 21, 100}), {}, {"box_dims.size() == 3 test error!"}},
      {"box width", Nms(), Inputs({2, 100, 5}, {2, 21, 100}), {}, {"box_dims[2] == 4 test error!"}},
      {"box count", Nms(), Inputs({2, 100, 4}, {2, 21, 99}), {},
       {"box_dims[1] == score_dims[2] test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(MatrixNms, EveryAttributeComesFromTheDescription) {
  for (bool rois : {false, true}) {
    SCOPED_TRACE(rois ? "RoisNum" : "no RoisNum");
    mw::OpDef op = Nms();
    if (rois) op.Output("RoisNum", {"rois"});
    OpHarness h(op);
    for (const TensorSpec& t : Inputs({1, 10, 4}, {1, 3, 10})) h.AddTensor(t);
    // The variable exists in both passes, so a null rois_num in the first pass comes from the
    // description not listing RoisNum, not from a missing variable.
    h.AddTensor({"rois", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->OpDebugName(), "matrix_nms");
    const MatrixNmsParam& p = h.KernelParam<MatrixNmsParam>();
    EXPECT_EQ(p.bboxes, h.tensor("boxes"));
    EXPECT_EQ(p.scores, h.tensor("scores"));
    EXPECT_EQ(p.out, h.tensor("out"));
    EXPECT_EQ(p.index, h.tensor("index"));
    EXPECT_EQ(p.rois_num, rois ? h.tensor("rois") : nullptr);
    EXPECT_EQ(p.background_label, -1);
    EXPECT_FLOAT_EQ(p.score_threshold, 0.05f);
    EXPECT_FLOAT_EQ(p.post_threshold, 0.1f);
    EXPECT_EQ(p.nms_top_k, 400);
    EXPECT_EQ(p.keep_top_k, 100);
    EXPECT_FALSE(p.normalized);
    EXPECT_TRUE(p.use_gaussian);
    EXPECT_FLOAT_EQ(p.gaussian_sigma, 3.f);
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("out"), DDim({3, 6}));
    EXPECT_EQ(h.dims("index"), DDim({3, 1}));
  }
}

TEST(MatrixNmsDeathTest, MissingVariablesArgumentsAndAttributes) {
  const std::vector<TensorSpec> inputs = Inputs({1, 10, 4}, {1, 3, 10});
  // Index is missing, but so are attributes such as score_threshold. The expected message names
  // Index, so the output lookup has to come before those attributes are read.
  mw::OpDef no_index = MakeOp("matrix_nms")
                           .Input("BBoxes", {"boxes"})
                           .Input("Scores", {"scores"})
                           .Output("Out", {"out"})
                           .SetInt("background_label", 0);
  // Complete except for gaussian_sigma, so the failure can be pinned on that one attribute.
  mw::OpDef no_sigma = MakeOp("matrix_nms")
                           .Input("BBoxes", {"boxes"})
                           .Input("Scores", {"scores"})
                           .Output("Out", {"out"})
                           .Output("Index", {"index"})
                           .SetInt("background_label", 0)
                           .SetFloat("score_threshold", 0.05f)
                           .SetFloat("post_threshold", 0.1f)
                           .SetInt("nms_top_k", 400)
                           .SetInt("keep_top_k", 100)
                           .SetBool("normalized", false)
                           .SetBool("use_gaussian", true);
  // RoisNum may be left out, but once listed it must name an existing variable. Nms({}) passes an
  // empty vector and does not fall back to the default {"scores"}, so the argument is present with
  // nothing in it.
  const std::vector<OpCase> cases = {
      {"missing boxes", Nms(), {{"scores", {1, 3, 10}}, {"out", {}}, {"index", {}}}, {}, {},
       "Check failed: var: No var found for boxes"},
      {"missing RoisNum variable", Nms().Output("RoisNum", {"nowhere"}), inputs, {}, {},
       "Check failed: var: No var found for nowhere"},
      {"empty Scores list", Nms({}), inputs, {}, {},
       "Check failed: !op_desc.Input(\"Scores\").empty(): matrix_nms lists no variable for Scores"},
      {"no Index argument", no_index, inputs, {}, {},
       "matrix_nms lists no variable for Index"},
      {"no gaussian_sigma", no_sigma, inputs, {}, {}, "Check failed: it: Attr gaussian_sigma"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

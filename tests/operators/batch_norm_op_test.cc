// The batch normalisation operators in inference and training form.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "operators/batch_norm_op.h"
#include "operators/params/batch_norm.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::BatchNormParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// is_test is left to the caller, since the cases differ in both its value and its attribute kind.
// The mean parameter lets a case name a variable that Tensors does not add.
mw::OpDef BatchNorm(const std::string& type = "batch_norm", const std::string& mean = "mean") {
  return MakeOp(type)
      .Input("X", {"x"})
      .Input("Bias", {"bias"})
      .Input("Scale", {"scale"})
      .Input("Mean", {mean})
      .Input("Variance", {"variance"})
      .Output("Y", {"y"})
      .SetFloat("epsilon", 1e-5f)
      .SetFloat("momentum", 0.9f)
      .SetString("data_layout", "NCHW");
}
// With is_test 0 the operator needs the four statistics outputs, which the inference description
// does not list. saved_mean can be given a name without a tensor to leave just that output
// unbound.
mw::OpDef Training(const std::string& saved_mean = "saved_mean") {
  return BatchNorm()
      .SetInt("is_test", 0)
      .Output("MeanOut", {"mean_out"})
      .Output("VarianceOut", {"variance_out"})
      .Output("SavedMean", {saved_mean})
      .Output("SavedVariance", {"saved_variance"});
}

// x of the given dims, per-channel inputs of 16, and the outputs.
std::vector<TensorSpec> Tensors(std::vector<int64_t> x, std::vector<int64_t> scale = {16}) {
  // The training outputs are added for both forms and start empty, so an inference case can show
  // that they stay that way.
  return {{"x", x, {{0, 1, 2}}}, {"bias", {16}}, {"scale", scale}, {"mean", {16}},
          {"variance", {16}}, {"y", {}}, {"mean_out", {}}, {"variance_out", {}},
          {"saved_mean", {}}, {"saved_variance", {}}};
}

TEST(BatchNormOp, ShapesInBothForms) {
  const LoD lod = {{0, 1, 2}};
  // An integer is_test selects inference for 2 as well as for 1, and only 0 is used for training.
  // y takes the dims and LoD of x, while the four statistics outputs take one extent, the 16
  // channels. The missing tensor nosaved fails the check in training but is ignored in inference.
  const std::vector<OpCase> cases = {
      {"inference", BatchNorm().SetBool("is_test", true), Tensors({2, 16, 7, 7}),
       {{"y", {2, 16, 7, 7}, lod}, {"mean_out", {}}}},
      {"int32 2 is inference", BatchNorm().SetInt("is_test", 2), Tensors({2, 16, 7, 7}),
       {{"y", {2, 16, 7, 7}, lod}, {"saved_variance", {}}}},
      {"training", Training(), Tensors({2, 16, 7, 7}),
       {{"y", {2, 16, 7, 7}, lod}, {"mean_out", {16}}, {"variance_out", {16}},
        {"saved_mean", {16}}, {"saved_variance", {16}}}},
      {"sync_batch_norm", BatchNorm("sync_batch_norm").SetBool("is_test", true), Tensors({8, 16}),
       {{"y", {8, 16}, lod}}},
      {"rank 5", BatchNorm().SetBool("is_test", true), Tensors({1, 16, 2, 2, 2}),
       {{"y", {1, 16, 2, 2, 2}, lod}}},
      {"unbound mean", BatchNorm("batch_norm", "nomean").SetBool("is_test", true),
       Tensors({2, 16}), {}, {"param_.mean test error!"}},
      {"unbound saved mean", Training("nosaved"), Tensors({2, 16}), {},
       {"param_.saved_mean test error!"}},
      {"training outputs ignored in inference", BatchNorm().SetBool("is_test", true)
           .Output("SavedMean", {"nosaved"}), Tensors({2, 16}), {{"y", {2, 16}, lod}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(BatchNormOp, BindingAndAttributes) {
  // use_global_stats is set on a training description to show that it is recorded separately and
  // does not turn is_test on.
  OpHarness h(Training().SetBool("use_global_stats", true));
  for (const TensorSpec& t : Tensors({2, 16, 3, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const BatchNormParam& p = h.KernelParam<BatchNormParam>();
  EXPECT_FALSE(p.is_test);
  EXPECT_TRUE(p.use_global_stats);
  EXPECT_EQ(p.epsilon, 1e-5f);
  EXPECT_EQ(p.momentum, 0.9f);
  EXPECT_EQ(p.data_layout, DataLayoutType::kNCHW);
  // The ten tensors have different names, so two members bound the wrong way round would both
  // fail, each reported with the name it should have had.
  const std::vector<std::pair<TensorZent*, std::string>> bound = {
      {p.x, "x"}, {p.bias, "bias"}, {p.scale, "scale"}, {p.mean, "mean"},
      {p.variance, "variance"}, {p.y, "y"}, {p.mean_out, "mean_out"},
      {p.variance_out, "variance_out"}, {p.saved_mean, "saved_mean"},
      {p.saved_variance, "saved_variance"}};
  for (const auto& b : bound) EXPECT_EQ(b.first, h.tensor(b.second)) << b.second;
  EXPECT_EQ(h.op()->OpDebugName(), "batch_norm");
  EXPECT_TRUE(h.op()->UsesShapeCache());

  // Another non-zero integer that must count as inference. Tensors named mean_out and
  // saved_variance exist here too, yet the members must stay null because this form does not bind
  // them.
  OpHarness inference(BatchNorm().SetInt("is_test", 7));
  for (const TensorSpec& t : Tensors({2, 16})) inference.AddTensor(t);
  ASSERT_TRUE(inference.Attach());
  const BatchNormParam& q = inference.KernelParam<BatchNormParam>();
  EXPECT_TRUE(q.is_test);
  EXPECT_FALSE(q.use_global_stats);
  EXPECT_EQ(q.mean_out, nullptr);
  EXPECT_EQ(q.saved_variance, nullptr);
}

TEST(BatchNormOpDeathTest, AttributeKindsLayoutAndRanks) {
  // Ranks 2 to 5 are accepted, so the cases take the nearest ranks outside, 1 and 6; rank 5 passes
  // in the shape test above. The last case sets is_test to 0 on a description that lists only Y,
  // so looking up MeanOut finds an empty list.
  const std::vector<OpCase> cases = {
      {"is_test as float", BatchNorm().SetFloat("is_test", 1.f), Tensors({2, 16}), {}, {},
       "Unsupported attribute type: the type of attribute `is_test` in BatchNormOP should be int "
       "or bool."},
      {"NHWC", BatchNorm().SetBool("is_test", true).SetString("data_layout", "NHWC"), Tensors({2, 16}),
       {}, {}, "Check failed: (data_layout == \"NCHW\"): NHWC!==NCHW TODO(trelk): Only support NCHW."},
      {"rank 6", BatchNorm().SetBool("is_test", true), Tensors({1, 16, 2, 2, 2, 2}), {}, {},
       "Check failed: x_dims.size() >= 2 && x_dims.size() <= 5: Input X must have 2 to 5 dimensions."},
      {"rank 1", BatchNorm().SetBool("is_test", true), Tensors({16}), {}, {},
       "Check failed: x_dims.size() >= 2 && x_dims.size() <= 5: Input X must have 2 to 5 dimensions."},
      {"scale {16, 1}", BatchNorm().SetBool("is_test", true), Tensors({2, 16}, {16, 1}), {}, {},
       "Check failed: (scale_dims.size() == 1UL): 2!==1 Input Scale must have 1 dimensions."},
      {"missing training output list", BatchNorm().SetInt("is_test", 0), Tensors({2, 16}), {}, {},
       "Check failed: !op_desc.Output(\"MeanOut\").empty()"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // The scale is examined before the bias.
  OpHarness h(BatchNorm().SetBool("is_test", true));
  for (const TensorSpec& t : Tensors({2, 16}, {16, 1})) h.AddTensor(t);
  // The bias now has a wrong rank as well, so either input could raise the error and the expected
  // message settles the order.
  h.tensor("bias")->Resize({1, 16});
  // Attaching must succeed with wrong ranks, because they are examined only in CheckShape; the
  // death assertion therefore wraps that call alone.
  ASSERT_TRUE(h.Attach());
  EXPECT_DEATH(h.CheckShape(), "Input Scale must have 1 dimensions");
  // Each round starts from a fresh harness and breaks one input, so the message can only come from
  // that input.
  for (const char* name : {"bias", "mean", "variance"}) {
    OpHarness g(BatchNorm().SetBool("is_test", true));
    for (const TensorSpec& t : Tensors({2, 16})) g.AddTensor(t);
    // Tensors has a parameter for the scale dims only, so the other inputs are resized after they
    // are added. {16, 1} keeps the element count at 16 and changes just the rank.
    g.tensor(name)->Resize({16, 1});
    ASSERT_TRUE(g.Attach());
    std::string label = name;
    // The message names the input twice, as the lower-case variable and as the capitalised input,
    // so bias gives both bias_dims and Bias. The arithmetic relies on the first letter being a
    // lower-case ASCII letter.
    label[0] = static_cast<char>(label[0] - 'a' + 'A');
    // EXPECT_DEATH takes a regular expression, so the parentheses of the message are escaped;
    // otherwise they would form groups and not match the literal characters.
    EXPECT_DEATH(g.CheckShape(), "Check failed: \\(" + std::string(name) +
                                     "_dims.size\\(\\) == 1UL\\): 2!==1 Input " + label +
                                     " must have 1 dimensions\\.");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// uniform_random, gaussian_random and sampling_id: the records their
// attaches fill, the shape sources in their order, the information line
// for a shape tensor of another type, and the missing variables, shapes
// and ranks they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/random.h"
#include "tests/support/log_recorder.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::GaussRandomParam;
using operators::SamplingIdParam;
using operators::UniformRandomParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

constexpr PrecisionType kInt32 = PrecisionType::kInt32;
constexpr PrecisionType kInt64 = PrecisionType::kInt64;

// With no argument the shape attribute is still set, but to an empty list, so the shape has to
// come from a tensor input. The attribute values differ from one another, which makes a mix-up of
// fields in the record visible.
mw::OpDef Uniform(std::vector<int64_t> shape = {}) {
  return MakeOp("uniform_random")
      .Output("Out", {"out"})
      .SetInt64s("shape", shape)
      .SetFloat("min", -2.f)
      .SetFloat("max", 3.f)
      .SetInt("seed", 4)
      .SetInt("dtype", 6);
}
// Sets nothing but the output, so whatever else appears in a record is either added by the test or
// a default.
mw::OpDef Gauss() { return MakeOp("gaussian_random").Output("Out", {"out"}); }

// Shape tensors: "st" int64 {2, 3}; "a" int32 4, "b" int64 5; "f" float.
std::vector<TensorSpec> ShapeTensors() {
  // Entries without a precision, such as f, hold floats; f has the same values 2 and 3 as st, so
  // only its type can explain a different result. neg supplies one good and one negative extent.
  return {{"out", {}},
          {"st", {2}, {}, {2, 3}, kInt64},
          {"a", {1}, {}, {4}, kInt32},
          {"b", {1}, {}, {5}, kInt64},
          {"f", {2}, {}, {2, 3}},
          {"neg", {2}, {}, {2, -3}, kInt32}};
}

// Attach records all three shape sources side by side; which one counts is settled only when the
// shape is inferred.
TEST(UniformRandomOp, RecordAndShapeSources) {
  // The sources would give {2, 3}, {4, 5} and {7}, so the resulting dims tell which one was used.
  OpHarness h(Uniform({7}).Input("ShapeTensor", {"st"}).Input("ShapeTensorList", {"a", "b"}));
  for (const TensorSpec& t : ShapeTensors()) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const UniformRandomParam& p = h.KernelParam<UniformRandomParam>();
  EXPECT_EQ(p.shape_tensor, h.tensor("st"));
  // The list keeps the order of its names, and that order becomes the order of the extents.
  EXPECT_EQ(p.shape_tensor_list, std::vector<TensorZent*>({h.tensor("a"), h.tensor("b")}));
  EXPECT_EQ(p.shape, std::vector<int64_t>({7}));
  EXPECT_EQ(p.min, -2.f);
  EXPECT_EQ(p.max, 3.f);
  EXPECT_EQ(p.seed, 4);
  EXPECT_EQ(p.dtype, 6);
  EXPECT_EQ(p.Out, h.tensor("out"));
  EXPECT_EQ(h.op()->OpDebugName(), "uniform_random");

  // The first three cases take away the strongest source one at a time. An input that lists no
  // names counts as absent and lets the attribute through. A float ShapeTensor does not: the
  // result is {}, with no fall back to {7}. In the list {a, f, b} the float entry is dropped,
  // which leaves {4, 5} of rank 2 and not 3.
  const std::vector<OpCase> cases = {
      {"ShapeTensor first",
       Uniform({7}).Input("ShapeTensor", {"st"}).Input("ShapeTensorList", {"a", "b"}),
       ShapeTensors(),
       {{"out", {2, 3}}}},
      {"then the list",
       Uniform({7}).Input("ShapeTensorList", {"a", "b"}),
       ShapeTensors(),
       {{"out", {4, 5}}}},
      {"then the attribute", Uniform({7}).Input("ShapeTensor", {}), ShapeTensors(), {{"out", {7}}}},
      {"a float ShapeTensor gives an empty shape",
       Uniform({7}).Input("ShapeTensor", {"f"}),
       ShapeTensors(),
       {{"out", {}}}},
      {"a float list entry contributes nothing",
       Uniform().Input("ShapeTensorList", {"a", "f", "b"}),
       ShapeTensors(),
       {{"out", {4, 5}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // The same float tensor again, this time without a usable attribute, to look at the message
  // instead of the dims.
  OpHarness f(Uniform().Input("ShapeTensor", {"f"}));
  for (const TensorSpec& t : ShapeTensors()) f.AddTensor(t);
  // The recorder has to exist before Attach and InferShape run, or their messages would go by
  // unseen.
  test::LogRecorder log;
  // The wrong element type is not fatal: Attach succeeds and InferShape returns, with only the log
  // to show for it.
  ASSERT_TRUE(f.Attach());
  f.InferShape();
  EXPECT_TRUE(log.Contains("The dtype of shape tensor must be int32 or int64."));
}

// Covers three stages: names that do not resolve, a required attribute that is absent, and shapes
// that turn out empty or negative.
TEST(UniformRandomOpDeathTest, Refusals) {
  // A listed tensor must exist even when the attribute alone would do: {2} is usable in the
  // nowhere cases, yet they are fatal. In the list case a resolves first and does not help.
  // Negative extents are refused from either source, {2, -3} from the tensor and {2, -1} from the
  // attribute. The case without seed sets the other attributes, so seed is the one that is missed.
  const std::vector<OpCase> cases = {
      {"no shape",
       Uniform(),
       ShapeTensors(),
       {},
       {},
       "no valid out_shape. Must set one of "
       "shape_tensor, or shape_tensor_list, or shape."},
      {"negative extent",
       Uniform().Input("ShapeTensor", {"neg"}),
       ShapeTensors(),
       {},
       {},
       "negative extent"},
      {"negative attribute", Uniform({2, -1}), ShapeTensors(), {}, {}, "negative extent"},
      {"missing ShapeTensor",
       Uniform({2}).Input("ShapeTensor", {"nowhere"}),
       ShapeTensors(),
       {},
       {},
       "Check failed: var: No var found for nowhere"},
      {"missing list entry",
       Uniform({2}).Input("ShapeTensorList", {"a", "nowhere"}),
       ShapeTensors(),
       {},
       {},
       "Check failed: var: No var found for nowhere"},
      {"missing Out", Uniform({2}), {}, {}, {}, "Check failed: var: No var found for out"},
      {"without seed",
       MakeOp("uniform_random")
           .Output("Out", {"out"})
           .SetInt64s("shape", {2})
           .SetFloat("min", 0.f)
           .SetFloat("max", 1.f)
           .SetInt("dtype", 5),
       ShapeTensors(),
       {},
       {},
       "seed"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The first harness sets only the shape and so pins the defaults; the second sets the remaining
// attributes and both tensor inputs.
TEST(GaussianRandomOp, RecordAndShapes) {
  OpHarness h(Gauss().SetInt64s("shape", {2, 3}));
  for (const TensorSpec& t : ShapeTensors()) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const GaussRandomParam& p = h.KernelParam<GaussRandomParam>();
  EXPECT_EQ(p.ShapeTensor, nullptr);
  EXPECT_TRUE(p.ShapeTensorList.empty());
  EXPECT_EQ(p.shape, std::vector<int64_t>({2, 3}));
  EXPECT_EQ(p.Out, h.tensor("out"));
  // These four values come from no attribute. Note that std is 0 unless the description sets it,
  // so a kernel sees a zero spread by default.
  EXPECT_EQ(p.seed, 0);
  EXPECT_EQ(p.dtype, 5);
  EXPECT_EQ(p.mean, 0.f);
  EXPECT_EQ(p.std, 0.f);
  EXPECT_EQ(h.op()->OpDebugName(), "gaussian_random");

  // No shape attribute is given here, and Attach accepts that because a tensor source is listed.
  OpHarness all(Gauss()
                    .SetFloat("mean", 1.5f)
                    .SetInt("seed", -3)
                    .SetInt("dtype", 6)
                    .SetFloat("std", 2.f)
                    .Input("ShapeTensor", {"st"})
                    .Input("ShapeTensorList", {"a", "b"}));
  for (const TensorSpec& t : ShapeTensors()) all.AddTensor(t);
  ASSERT_TRUE(all.Attach());
  const GaussRandomParam& q = all.KernelParam<GaussRandomParam>();
  EXPECT_EQ(q.ShapeTensor, all.tensor("st"));
  EXPECT_EQ(q.ShapeTensorList, std::vector<TensorZent*>({all.tensor("a"), all.tensor("b")}));
  EXPECT_EQ(q.mean, 1.5f);
  // A negative seed reaches the record unchanged.
  EXPECT_EQ(q.seed, -3);
  EXPECT_EQ(q.dtype, 6);
  EXPECT_EQ(q.std, 2.f);

  // The priority is the reverse of uniform_random: the attribute beats the ShapeTensor. Without
  // it, the inferred shape takes only its rank from the tensor: st has two elements, so out
  // becomes {1, 1} and the values 2 and 3 are not used. With only the list the dims are {},
  // although a and b hold 4 and 5.
  const std::vector<OpCase> cases = {
      {"the attribute wins",
       Gauss().SetInt64s("shape", {2, 3}).Input("ShapeTensor", {"st"}),
       ShapeTensors(),
       {{"out", {2, 3}}}},
      {"a ShapeTensor placeholder",
       Gauss().Input("ShapeTensor", {"st"}),
       ShapeTensors(),
       {{"out", {1, 1}}}},
      {"only the list",
       Gauss().Input("ShapeTensorList", {"a", "b"}),
       ShapeTensors(),
       {{"out", {}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The shape attribute is demanded only when no tensor source is listed, hence the text that names
// shape.size() in the first case.
TEST(GaussianRandomOpDeathTest, Refusals) {
  // An Out argument with an empty name list and an Out name without a variable are separate
  // failures with separate texts. The tensor sources are looked up although no attribute is set,
  // so a bad name is reported before any shape is considered.
  const std::vector<OpCase> cases = {
      {"no shape",
       Gauss(),
       ShapeTensors(),
       {},
       {},
       "Check failed: param_.shape.size() > 0: Attribute(shape) of GaussRandomOp must be set and "
       "shape.size() > 0"},
      {"missing Out",
       Gauss().SetInt64s("shape", {2}),
       {},
       {},
       {},
       "Check failed: var: No var found for out"},
      {"Out lists no name",
       MakeOp("gaussian_random").Output("Out", {}).SetInt64s("shape", {2}),
       {},
       {},
       {},
       "lists no variable for Out"},
      {"missing ShapeTensor",
       Gauss().Input("ShapeTensor", {"nowhere"}),
       ShapeTensors(),
       {},
       {},
       "Check failed: var: No var found for nowhere"},
      {"missing list entry",
       Gauss().Input("ShapeTensorList", {"nowhere"}),
       ShapeTensors(),
       {},
       {},
       "Check failed: var: No var found for nowhere"},
      {"negative attribute",
       Gauss().SetInt64s("shape", {-2}),
       ShapeTensors(),
       {},
       {},
       "negative extent"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// 0.25 and 0.75 are exact in binary, so the record can be compared with plain equality.
mw::OpDef Sampling() {
  return MakeOp("sampling_id")
      .Input("X", {"x"})
      .Output("Out", {"out"})
      .SetFloat("min", 0.25f)
      .SetFloat("max", 0.75f)
      .SetInt("seed", 7);
}

// The input is a matrix of 8 rows and 10 columns; the output keeps the row count and loses the
// column axis.
TEST(SamplingIdOp, RecordAndShapes) {
  OpHarness h(Sampling());
  h.AddTensor({"x", {8, 10}});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  const SamplingIdParam& p = h.KernelParam<SamplingIdParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.out, h.tensor("out"));
  EXPECT_EQ(p.min, 0.25f);
  EXPECT_EQ(p.max, 0.75f);
  EXPECT_EQ(p.seed, 7);
  EXPECT_EQ(h.op()->OpDebugName(), "sampling_id_op");
  // Two sequences of 3 and 5 rows; the last offset equals the 8 rows of x, and the output must
  // carry the same offsets.
  const LoD lod = {{0, 3, 8}};
  ExpectOpCase(
      {"one id per row", Sampling(), {{"x", {8, 10}, lod}, {"out", {}}}, {{"out", {8}, lod}}});
}

TEST(SamplingIdOpDeathTest, Refusals) {
  // The rank must be exactly 2: {8, 10, 1} is refused even though its last extent is 1.
  const std::vector<OpCase> cases = {
      {"rank 3",
       Sampling(),
       {{"x", {8, 10, 1}}, {"out", {}}},
       {},
       {},
       "Check failed: (x_dims.size() == 2UL): 3!==2 "},
      {"missing X", Sampling(), {{"out", {}}}, {}, {}, "Check failed: param_.x: "},
      {"missing Out", Sampling(), {{"x", {8, 10}}}, {}, {}, "Check failed: param_.out: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

// box_coder: encode and decode shapes and offsets, the prior-box checks, the
// fatal shape faults, attributes and the shape cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/detection.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::BoxCoderParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// The code type is passed through as given, so a test can also hand in a bad one such as encode.
// The axis is left unset here; that lets the decode cases without an axis exercise the default.
mw::OpDef BoxCoder(const std::string& code_type) {
  return MakeOp("box_coder")
      .Input("PriorBox", {"prior"})
      .Input("TargetBox", {"target"})
      .Output("OutputBox", {"out"})
      .SetString("code_type", code_type)
      .SetBool("box_normalized", true);
}
mw::OpDef Encode() { return BoxCoder("encode_center_size"); }
// The axis is not limited to 0 and 1, since one of the fatal cases needs Decode(2).
mw::OpDef Decode(int axis) { return BoxCoder("decode_center_size").SetInt("axis", axis); }

// Prior and target carry different offsets so that the LoD found on out tells which of the two it
// was copied from. The offsets are fixed markers and do not follow the dims passed in: the target
// keeps {0, 1, 2} even when it has 3 rows.
std::vector<TensorSpec> Boxes(std::vector<int64_t> prior, std::vector<int64_t> target) {
  return {{"prior", prior, {{0, 2, 5}}}, {"target", target, {{0, 1, 2}}}, {"out", {}}};
}

TEST(BoxCoder, EncodeAndDecodeShapesAndOffsets) {
  const LoD prior_lod = {{0, 2, 5}};
  const LoD target_lod = {{0, 1, 2}};
  // Encoding pairs every target row with every prior row, so 3 targets and 5 priors give {3, 5,
  // 4}. Decoding keeps the target's dims, and the axis says which target extent matches the 5
  // priors: extent 1 for axis 0, extent 0 for axis 1. With axis 1 the offsets come from the prior
  // instead of the target. The variance case writes out its tensors because Boxes has no var.
  const std::vector<OpCase> cases = {
      {"encode", Encode(), Boxes({5, 4}, {3, 4}), {{"out", {3, 5, 4}, target_lod}}},
      {"decode axis 0", Decode(0), Boxes({5, 4}, {2, 5, 4}), {{"out", {2, 5, 4}, target_lod}}},
      {"decode axis 1", Decode(1), Boxes({5, 4}, {5, 2, 4}), {{"out", {5, 2, 4}, prior_lod}}},
      {"decode without axis", BoxCoder("decode_center_size"), Boxes({5, 4}, {2, 5, 4}),
       {{"out", {2, 5, 4}, target_lod}}},
      {"with variances", Encode().Input("PriorBoxVar", {"var"}),
       {{"prior", {5, 4}}, {"var", {5, 4}}, {"target", {3, 4}}, {"out", {}}},
       {{"out", {3, 5, 4}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(BoxCoder, PriorBoxChecksFailSoftly) {
  const mw::OpDef with_var = Encode().Input("PriorBoxVar", {"var"});
  // The variance {20} holds as many elements as a {5, 4} prior, yet it fails on its rank. In the
  // last case both tensors are rank 2 and the prior is itself valid, so the differing extents 6
  // and 5 are what is caught.
  const std::vector<OpCase> cases = {
      {"prior rank", Encode(), Boxes({5, 4, 1}, {3, 4}), {}, {"prior_box_dims.size() == 2 test error!"}},
      {"prior width", Encode(), Boxes({5, 3}, {3, 4}), {}, {"prior_box_dims[1] == 4 test error!"}},
      {"variance rank", with_var, {{"prior", {5, 4}}, {"var", {20}}, {"target", {3, 4}}, {"out", {}}},
       {}, {"box_var_dim.size() == 2 test error!"}},
      {"variance extents", with_var,
       {{"prior", {6, 4}}, {"var", {5, 4}}, {"target", {3, 4}}, {"out", {}}}, {},
       {"box_var_dim == prior_box_dims test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Shape inference used to log and go on with the kernel; these are fatal now.
TEST(BoxCoderDeathTest, ShapeFaultsAreFatalWithTheirConditions) {
  // The inputs are chosen so that the named condition is the one broken. For the box width, {2, 5,
  // 3} has rank 3 and its extent 1 matches the 5 priors, which leaves 3 against 4. The two pairing
  // cases swap shapes: {5, 2, 4} would fit axis 1 and {2, 5, 4} would fit axis 0.
  const std::vector<OpCase> cases = {
      {"code type", BoxCoder("encode"), Boxes({5, 4}, {3, 4}), {}, {},
       "Check failed: code_type == \"encode_center_size\" || code_type == "
       "\"decode_center_size\": "},
      {"encode rank", Encode(), Boxes({5, 4}, {3, 4, 1}), {}, {},
       "Check failed: target_box_dims.size() == 2: "},
      {"encode width", Encode(), Boxes({5, 4}, {3, 5}), {}, {},
       "Check failed: target_box_dims[1] == 4: "},
      {"decode rank", Decode(0), Boxes({5, 4}, {5, 4}), {}, {},
       "Check failed: target_box_dims.size() == 3: "},
      {"decode axis", Decode(2), Boxes({5, 4}, {2, 5, 4}), {}, {},
       "Check failed: axis == 0 || axis == 1: "},
      {"axis 0 pairing", Decode(0), Boxes({5, 4}, {5, 2, 4}), {}, {},
       "Check failed: target_box_dims[1] == prior_box_dims[0]: "},
      {"axis 1 pairing", Decode(1), Boxes({5, 4}, {2, 5, 4}), {}, {},
       "Check failed: target_box_dims[0] == prior_box_dims[0]: "},
      {"box width", Decode(0), Boxes({5, 4}, {2, 5, 3}), {}, {},
       "Check failed: target_box_dims[2] == prior_box_dims[1]: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(BoxCoderDeathTest, MissingArgumentsAndVariablesAreFatal) {
  // The empty target list is built by hand because BoxCoder fixes the name target. Its tensors are
  // complete, so the failure comes from the operator's argument list and not from the scope.
  const std::vector<OpCase> cases = {
      {"no prior variable", Encode(), {{"target", {3, 4}}, {"out", {}}}, {}, {},
       "Check failed: var: No var found for prior"},
      {"empty target list",
       MakeOp("box_coder").Input("PriorBox", {"prior"}).Input("TargetBox", {})
           .Output("OutputBox", {"out"}).SetString("code_type", "encode_center_size")
           .SetBool("box_normalized", true),
       Boxes({5, 4}, {3, 4}), {}, {},
       "Check failed: !op_desc.Input(\"TargetBox\").empty(): box_coder lists no variable for "
       "TargetBox"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(BoxCoder, AttributesAndOptionalVariances) {
  {
    // The helper has already set box_normalized to true; the later SetBool has to replace that
    // value for the check below to see false.
    OpHarness h(BoxCoder("decode_center_size").SetBool("box_normalized", false));
    for (const TensorSpec& t : Boxes({5, 4}, {2, 5, 4})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const BoxCoderParam& p = h.KernelParam<BoxCoderParam>();
    EXPECT_EQ(p.code_type, "decode_center_size");
    EXPECT_FALSE(p.box_normalized);
    // No axis was set on this operator, so 0 is the default.
    EXPECT_EQ(p.axis, 0);
    EXPECT_TRUE(p.variance.empty());
    // PriorBoxVar is not listed at all here, while the next block lists it with a name the scope
    // lacks. Both have to end in a null pointer.
    EXPECT_EQ(p.prior_box_var, nullptr);
    EXPECT_EQ(p.prior_box, h.tensor("prior"));
    EXPECT_EQ(p.proposals, h.tensor("out"));
  }
  {
    // A listed variance whose variable the scope lacks stays unbound.
    OpHarness h(Decode(1).SetFloats("variance", {0.1f, 0.1f, 0.2f, 0.2f})
                    .Input("PriorBoxVar", {"missing"}));
    for (const TensorSpec& t : Boxes({5, 4}, {5, 2, 4})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const BoxCoderParam& p = h.KernelParam<BoxCoderParam>();
    EXPECT_EQ(p.axis, 1);
    EXPECT_EQ(p.variance, std::vector<float>({0.1f, 0.1f, 0.2f, 0.2f}));
    EXPECT_EQ(p.prior_box_var, nullptr);
  }
}

TEST(BoxCoder, ShapeCacheFollowsTheTargetBoxes) {
  OpHarness h(Encode());
  for (const TensorSpec& t : Boxes({5, 4}, {3, 4})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  // CheckShape runs once, before the first InferShape; the later calls change extents that the
  // check has already accepted in form.
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({3, 5, 4}));
  // The number of target rows goes from 3 to 7 while the priors stay at 5, so a result kept from
  // the first call would show as {3, 5, 4}.
  h.tensor("target")->Resize({7, 4});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({7, 5, 4}));
  // A hit restores the cached dims.
  h.tensor("out")->Resize({1});
  // The target is still {7, 4}, so the input shapes equal those of the previous call although the
  // output was resized in between.
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({7, 5, 4}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik

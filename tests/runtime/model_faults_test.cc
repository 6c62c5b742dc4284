// Hostile models: valid containers whose content is wrong (weight dims and
// bytes, element types, attributes, argument names, variables nobody
// writes, operators writing their inputs or a weight). Each is written with
// the model writer from one small network and ends in the library's own
// fatal message, never in a wrong result or a memory error.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/op_harness.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// feed x -> conv2d (w, b) -> y -> relu -> r -> concat(r, y) -> c
//   -> pool2d avg 2x2 -> p -> flatten -> f -> fetch
struct Net {
  // Faults edit the program and the parameters separately, so the two can be made to disagree, for
  // instance by changing a weight's bytes but not its declared variable.
  mw::ProgramBuilder prog;
  std::vector<mw::ParamDef> params;

  // Block 0 exists only after Base() has added it, so the lookups below need a Net that came from
  // Base().
  mw::BlockDef& block() { return prog.block(0); }
  // Returns the first operator of the type. A miss must still return a reference, so it records a
  // non-fatal failure and falls back to the first operator; a fatal gtest assertion would not
  // compile in a function that returns a value.
  mw::OpDef& op(const std::string& type) {
    for (mw::OpDef& o : block().ops) {
      if (o.type == type) return o;
    }
    ADD_FAILURE() << "no " << type;
    return block().ops.front();
  }
  mw::VarDef& var(const std::string& name) {
    for (mw::VarDef& v : block().vars) {
      if (v.name == name) return v;
    }
    ADD_FAILURE() << "no " << name;
    return block().vars.front();
  }
  // Looks in the parameter list, not in the block: var("w") is the declaration of the weight and
  // param("w") its stored bytes.
  mw::ParamDef& param(const std::string& name) {
    for (mw::ParamDef& p : params) {
      if (p.name == name) return p;
    }
    ADD_FAILURE() << "no " << name;
    return params.front();
  }
  // Serializes the state as it is now with a new writer on each call, so a fault has to be made
  // before this call to reach the bytes.
  std::string Bytes() const {
    mw::ContainerWriter writer(2);
    writer.set_program(prog);
    for (const mw::ParamDef& p : params) writer.AddParam(p);
    return writer.ToBytes();
  }
};

// Takes the operator at the end of a builder chain and names its ARM float NCHW kernel under the
// alias "def".
void ArmFloat(mw::OpDef& op) {
  op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
}

// The declared shapes follow from the attributes. A 3x3 window with padding 1 and stride 1 keeps 4
// rows, (4 + 2 - 3) / 1 + 1 = 4; concat on axis 1 gives 2 + 2 = 4 channels; the pool gives (4 - 2)
// / 2 + 1 = 2 rows; flatten gives 4 * 2 * 2 = 16 values. Keep them in step when one changes,
// because the cases below count on these numbers.
Net Base() {
  Net n;
  mw::BlockDef& b = n.prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, 2, 4, 4});
  // The last argument marks w and b as persistable: they get their data from the parameters added
  // at the end, not from an operator.
  b.AddTensorVar("w", mw::var_type::kFP32, {2, 2, 3, 3}, true);
  b.AddTensorVar("b", mw::var_type::kFP32, {2}, true);
  b.AddTensorVar("y", mw::var_type::kFP32, {1, 2, 4, 4});
  b.AddTensorVar("r", mw::var_type::kFP32, {1, 2, 4, 4});
  b.AddTensorVar("c", mw::var_type::kFP32, {1, 4, 4, 4});
  b.AddTensorVar("p", mw::var_type::kFP32, {1, 4, 2, 2});
  b.AddTensorVar("f", mw::var_type::kFP32, {1, 16});
  b.AddFeed("x", 0);
  ArmFloat(b.AddOp("conv2d")
               .Input("Input", {"x"})
               .Input("Filter", {"w"})
               .Input("Bias", {"b"})
               .Output("Output", {"y"})
               .SetInts("strides", {1, 1})
               .SetInts("paddings", {1, 1})
               .SetInt("groups", 1)
               .SetInts("dilations", {1, 1}));
  ArmFloat(b.AddOp("relu").Input("X", {"y"}).Output("Out", {"r"}));
  // y is read here as well as by relu, so a relu that overwrote y would also change what concat
  // reads.
  ArmFloat(b.AddOp("concat").Input("X", {"r", "y"}).Output("Out", {"c"}).SetInt("axis", 1));
  ArmFloat(b.AddOp("pool2d")
               .Input("X", {"c"})
               .Output("Out", {"p"})
               .SetString("pooling_type", "avg")
               .SetInts("ksize", {2, 2})
               .SetBool("global_pooling", false)
               .SetInts("strides", {2, 2})
               .SetInts("paddings", {0, 0}));
  b.AddOp("flatten")
      .Input("X", {"p"})
      .Output("Out", {"f"})
      .SetInt("axis", 1)
      .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  b.AddFetch("f", 0);
  // 2 * 2 * 3 * 3 = 36 floats, which is 144 bytes, the size quoted by the parameter-size case
  // below.
  n.params.push_back(mw::MakeParam("w", {2, 2, 3, 3}, test::SmallInts(36, 3, -2, 2)));
  // Weights and inputs are small integers, so a bias of plus or minus one half keeps each
  // convolution output off zero. A zero after relu therefore comes from a clipped negative value.
  n.params.push_back(mw::MakeParam("b", {2}, std::vector<float>{0.5f, -0.5f}));
  return n;
}

// Loads, feeds small integers, runs and returns the first output.
std::vector<float> RunModel(const std::string& bytes) {
  DizirPredictor predictor(bytes, true);
  TensorZent* in = predictor.GetInput(0);
  // The shape is set before mutable_data is asked for the buffer that the 1 * 2 * 4 * 4 = 32
  // values are copied into.
  in->Resize({1, 2, 4, 4});
  const std::vector<float> x = test::SmallInts(32, 7, -3, 3);
  std::copy(x.begin(), x.end(), in->mutable_data<float>());
  predictor.Run();
  const TensorZent* out = predictor.GetOutput(0);
  // Copies the values out, because the predictor that hands out the tensor is destroyed on return.
  return std::vector<float>(out->data<float>(), out->data<float>() + out->numel());
}

TEST(ModelFaults, TheBaseNetworkRuns) {
  test::ScopedDevice dev;
  dev.Threads(1);
  // Shows that the network loads and runs without a fault, so a death in the cases below can be
  // put down to the edit made there.
  EXPECT_EQ(RunModel(Base().Bytes()).size(), 16u);
}

// An element-wise kernel that computes in place: relu writing y itself
// gives what relu into r gives.
TEST(ModelFaults, ReluComputesInPlace) {
  test::ScopedDevice dev;
  dev.Threads(1);
  Net separate = Base();
  // Fetches relu's result directly. The operators after relu still run in this network, but they
  // do not touch r.
  separate.op("fetch").inputs[0].arguments = {"r"};
  Net in_place = Base();
  in_place.op("relu").outputs[0].arguments = {"y"};
  in_place.op("concat").inputs[0].arguments = {"y", "y"};
  in_place.op("fetch").inputs[0].arguments = {"y"};
  // Also drop the operators whose input r is no longer written.
  const std::vector<float> want = RunModel(separate.Bytes());
  // With concat gone, pool2d and flatten would lose their inputs in turn, so all three go. The
  // operators left keep their order: feed, conv2d, relu, fetch.
  auto& ops = in_place.block().ops;
  ops.erase(std::remove_if(ops.begin(), ops.end(),
                           [](const mw::OpDef& o) {
                             return o.type == "concat" || o.type == "pool2d" ||
                                    o.type == "flatten";
                           }),
            ops.end());
  EXPECT_EQ(RunModel(in_place.Bytes()), want);
  // Keeps the comparison meaningful: the expected values must hold both a passed and a clipped
  // element, or a relu that did nothing, or one that wrote only zeros, could match.
  EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](float v) { return v > 0; }));
  EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](float v) { return v == 0; }));
}

struct FaultCase {
  const char* label;
  // Edits a fresh Base() network in place, before it is serialized.
  std::function<void(Net*)> fault;
  // Plain text that must appear in the output of the dying process. LiteralPattern makes the
  // pattern from it, so braces, dots and quotes are written here unescaped.
  std::string fatal;
};

TEST(ModelFaultsDeathTest, EachFaultEndsInTheLibrarysFatalMessage) {
  test::ScopedDevice dev;
  dev.Threads(1);
  // Some messages carry computed values. A pool window of 9 over 4 rows with stride 2 gives (4 -
  // 9) / 2 + 1 = -1, as integer division truncates to -2. A dilation of 2^31 - 1 stretches a 3-row
  // filter to 2 * (2^31 - 1) + 1 = 4294967295 rows, more than a signed 32-bit integer holds.
  const std::vector<FaultCase> cases = {
      // Aliasing: concat regrowing the buffer it reads.
      {"concat writes one of its inputs",
       [](Net* n) { n->op("concat").outputs[0].arguments = {"r"}; },
       "operator concat writes its input X = r in place, which its kernel"},
      // Two outputs in one variable: it keeps the shape sized last, and the
      // other output's values would go past its buffer or be lost.
      {"one variable as two outputs",
       [](Net* n) {
         // The reference is taken once, before the rename, since op("flatten") would no longer
         // find the operator afterwards.
         mw::OpDef& flatten = n->op("flatten");
         flatten.type = "flatten2";
         flatten.Output("XShape", {"f"});
       },
       "operator flatten2 writes f as both Out and XShape"},
      {"one variable twice in one output list",
       [](Net* n) {
         // The sections 1 + 3 add up to the 4 channels of c, and c is written earlier, so the
         // repeated s is what the message has to name.
         n->block().AddTensorVar("s", mw::var_type::kFP32, {1, 1, 4, 4});
         n->block()
             .AddOp("split")
             .Input("X", {"c"})
             .Output("Out", {"s", "s"})
             .SetInt("axis", 1)
             .SetInts("sections", {1, 3})
             .SetInt("num", 0)
             .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
       },
       "operator split writes s as two of its Out"},
      // A reshape keeps an empty tensor's unknown extent at -1; joined with
      // data along it, concat's output is one image short of its inputs.
      {"an empty tensor's unknown extent joined with data",
       [](Net* n) {
         // Along axis 0 the extents would add up to 1 + 1 - 1 = 1 image, while r and y together
         // hold 2.
         mw::BlockDef& b = n->block();
         b.AddTensorVar("e", mw::var_type::kFP32, {0, 2, 4, 4});
         b.AddTensorVar("u", mw::var_type::kFP32, {-1, 2, 4, 4});
         b.AddTensorVar("us", mw::var_type::kFP32, {0});
         // Built apart from the block, because AddOp would append it after concat, which has to
         // read its result.
         mw::OpDef fill = test::MakeOp("fill_constant")
                              .Output("Out", {"e"})
                              .SetInt("dtype", 5)
                              .SetInts("shape", {0, 2, 4, 4})
                              .SetFloat("value", 1.f)
                              .SetBool("force_cpu", false)
                              .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
         mw::OpDef reshape =
             test::MakeOp("reshape2")
                 .Input("X", {"e"})
                 .Output("Out", {"u"})
                 .Output("XShape", {"us"})
                 .SetInts("shape", {-1, 2, 4, 4})
                 .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
         n->op("concat").inputs[0].arguments = {"r", "y", "u"};
         // On axis 0 the other extents, 2, 4 and 4, agree for r, y and u, so only the unknown
         // extent is wrong.
         n->op("concat").SetInt("axis", 0);
         auto& ops = b.ops;
         auto at = std::find_if(ops.begin(), ops.end(),
                                [](const mw::OpDef& o) { return o.type == "concat"; });
         // Goes in front of concat with the fill first: e is written before reshape2 reads it, and
         // u before concat does. Any other order would end in the message about a variable nobody
         // writes.
         ops.insert(at, {fill, reshape});
       },
       "concat input {-1,2,4,4} has a negative extent"},
      // Variables no operator writes, weights no parameter holds.
      {"a fetched variable nobody writes",
       [](Net* n) {
         // The variable is declared, so its name resolves and what it lacks is a writer. The bias
         // case below covers a name that is not declared at all.
         n->block().AddTensorVar("ghost", mw::var_type::kFP32, {1, 16});
         n->op("fetch").inputs[0].arguments = {"ghost"};
       },
       "operator fetch reads X = ghost, a variable that no feed and no earlier operator writes"},
      {"an input nobody writes",
       [](Net* n) {
         // Has the shape of y, which it replaces, so the shapes of concat's inputs still fit.
         n->block().AddTensorVar("ghost", mw::var_type::kFP32, {1, 2, 4, 4});
         n->op("concat").inputs[0].arguments = {"r", "ghost"};
       },
       "operator concat reads X = ghost, a variable that no feed and no earlier operator writes"},
      {"a weight without its parameter",
       [](Net* n) { n->params.erase(n->params.begin() + 1); },
       "operator conv2d reads Bias = b, a persistable variable that holds no data"},
      {"an operator writing a weight",
       [](Net* n) { n->op("relu").outputs[0].arguments = {"w"}; },
       "operator relu writes Out = w, a persistable variable"},
      // An optional input naming no variable.
      {"a bias naming no variable",
       [](Net* n) { n->op("conv2d").inputs[2].arguments = {"no_such_var"}; },
       "Check failed: Bias: No var found for no_such_var"},
      // Element types and parameter sizes.
      {"int32 weights in a float convolution",
       [](Net* n) {
         // The parameter and its variable change together, so they still agree with each other,
         // and int32 is as wide as float, so the 144 bytes still match the dims. That leaves the
         // mismatch to the convolution's own check.
         n->param("w").data_type = mw::var_type::kInt32;
         n->var("w").data_type = mw::var_type::kInt32;
       },
       "conv Filter holds int32_t elements where the kernel reads float"},
      {"a parameter with more bytes than its dims need",
       [](Net* n) { n->param("w").data->append(4, '\0'); },
       "Parameter w holds 148 data bytes where its dims {2,2,3,3} need 144."},
      // Attribute bounds.
      {"dilation 0",
       [](Net* n) { n->op("conv2d").SetInts("dilations", {0, 1}); },
       "conv2d: every dilation must be positive"},
      {"dilation 2^31 - 1",
       [](Net* n) { n->op("conv2d").SetInts("dilations", {2147483647, 1}); },
       "conv: the output extent"},
      {"pool ksize 0", [](Net* n) { n->op("pool2d").SetInts("ksize", {0, 2}); },
       "pool2d: every ksize must be positive"},
      {"pool ksize negative", [](Net* n) { n->op("pool2d").SetInts("ksize", {2, -2}); },
       "pool2d: every ksize must be positive"},
      {"pool stride 0", [](Net* n) { n->op("pool2d").SetInts("strides", {2, 0}); },
       "pool2d: every stride must be positive"},
      {"pool window past the input", [](Net* n) { n->op("pool2d").SetInts("ksize", {9, 2}); },
       "pool2d: the output extent -1 is not positive"},
      {"unknown padding algorithm",
       [](Net* n) { n->op("conv2d").SetString("padding_algorithm", "BOGUS"); },
       "conv2d: unknown padding_algorithm \"BOGUS\""},
      {"empty padding algorithm",
       [](Net* n) { n->op("pool2d").SetString("padding_algorithm", ""); },
       "pool2d: unknown padding_algorithm \"\""},
      {"flatten axis past the rank", [](Net* n) { n->op("flatten").SetInt("axis", 9); },
       "Flatten op axis 9 is past the rank of X"},
      {"kernel-type precision outside its enum",
       [](Net* n) {
         // The last three fields are target, precision and layout. 4294967297 is 2^32 + 1, which
         // cut to 32 bits would become 1, a valid precision; the message shows it held at 2^31 - 1
         // instead, so it is refused.
         n->op("conv2d").SetString(mw::kKernelTypeAttr, "conv2d/def/4/4294967297/1");
       },
       "precision 2147483647 is outside its enum"},
      {"kernel-type layout outside its enum",
       [](Net* n) { n->op("relu").SetString(mw::kKernelTypeAttr, "relu/def/4/1/99"); },
       "layout 99 is outside its enum"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from a new network, so faults do not add up.
    Net n = Base();
    c.fault(&n);
    // Serialized outside the death statement, so a failed lookup inside a fault is reported by
    // this process and not lost in the child. Only loading and running happen in the child.
    const std::string bytes = n.Bytes();
    EXPECT_DEATH(RunModel(bytes), test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

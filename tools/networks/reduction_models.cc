/*
 * Builds three small test programs and returns each as serialised model bytes. The functions
 * follow the same path: declare the tensor variables in one block, append feed operators, the
 * operators under test and fetch operators, then hand the program to a ContainerWriter. Operators
 * connect by variable name alone, so a name has to match in its declaration, its producer and its
 * consumers. Variables declared with a trailing true are weights, and get their values through
 * AddParam under the same name and shape. Feed and fetch column numbers are what a caller indexes
 * inputs and outputs by.
 */
#include "tools/networks/reduction_models.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

std::string ReductionsModel(int64_t c, int64_t h, int64_t w) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, c, h, w});
  b.AddTensorVar("xi", mw::var_type::kInt64, {-1, c, h, w});
  b.AddTensorVar("xb", mw::var_type::kBool, {-1, c, h, w});
  for (const char* name : {"max", "min", "prod", "sum", "mean"}) {
    b.AddTensorVar(name, mw::var_type::kFP32, {-1, -1});
  }
  b.AddTensorVar("max_i64", mw::var_type::kInt64, {-1, c, h});
  b.AddTensorVar("arg", mw::var_type::kInt32, {-1, h, w});
  b.AddTensorVar("all", mw::var_type::kBool, {-1, h, w});
  b.AddTensorVar("any", mw::var_type::kBool, {h, w});
  // Precision kAny because the same feed and fetch setting serves float, int64 and bool columns
  // alike.
  const auto host = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("x", 0));
  host(b.AddFeed("xi", 1));
  host(b.AddFeed("xb", 2));
  // Returns the operator by reference so that a caller can still chain attributes such as
  // keep_dim, or name a kernel, after it is in the block.
  const auto reduce = [&b](const char* type, const char* in, const char* out,
                           std::vector<int32_t> dim) -> mw::OpDef& {
    return b.AddOp(type).Input("X", {in}).Output("Out", {out}).SetInts("dim", dim);
  };
  const auto arm = [](mw::OpDef& op, const char* alias) {
    op.KernelType(alias, TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  arm(reduce("reduce_max", "x", "max", {1}), "def");
  arm(reduce("reduce_min", "x", "min", {2, 3}), "def");
  arm(reduce("reduce_prod", "x", "prod", {1}), "def");
  // Negative axes count from the end: -2 and -1 of a rank 4 input are axes 2 and 3. With keep_dim
  // the result is [N, c, 1, 1], where the reduce_min above drops both axes and gives [N, c].
  arm(reduce("reduce_sum", "x", "sum", {-2, -1}).SetBool("keep_dim", true), "def");
  // The one reduction here that records no kernel type.
  reduce("reduce_mean", "x", "mean", {2, 3});
  // The alias alone tells this kernel from the float ones, since the precision recorded by arm
  // stays kFloat. Reducing axis 3 leaves [N, c, h], as max_i64 is declared.
  arm(reduce("reduce_max", "xi", "max_i64", {3}), "i64");
  b.AddOp("arg_max")
      .Input("X", {"x"})
      .Output("Out", {"arg"})
      .SetInt64("axis", 1)
      .SetInt("dtype", 2)
      .KernelType("fp32", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  const auto host_float = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  host_float(reduce("reduce_all", "xb", "all", {1}));
  // Reducing axes 0 and 1 removes the batch too, which is why "any" is declared [h, w] without a
  // leading -1.
  host_float(reduce("reduce_any", "xb", "any", {0, 1}));
  // Columns follow the order of the list, from max at 0 to any at 8, so inserting a name in the
  // middle shifts the outputs after it.
  int col = 0;
  for (const char* name : {"max", "min", "prod", "sum", "mean", "max_i64", "arg", "all", "any"}) {
    host(b.AddFetch(name, col++));
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

namespace norm_model {

std::vector<float> Ramp(int n, float from, float step) {
  std::vector<float> v(n);
  // Each value is computed from its index instead of by repeated addition, so rounding does not
  // build up. Ramp(6, 0.5, 0.25) gives 0.5, 0.75, 1, 1.25, 1.5, 1.75.
  for (int i = 0; i < n; ++i) v[i] = from + step * i;
  return v;
}

// The normalisations form one chain, x to a, g, l, n and p, so a deviation in an early operator
// reaches output 0. The inverse of m is a separate branch with its own output.
std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "a", "g", "l", "n"})
    b.AddTensorVar(v, mw::var_type::kFP32, {1, kC, kH, kW});
  for (const char* v : {"im", "iv", "gm", "gv", "p", "m", "minv"})
    b.AddTensorVar(v, mw::var_type::kFP32, {1});
  for (const char* v : {"is", "ib", "gs", "gb"}) b.AddTensorVar(v, mw::var_type::kFP32, {kC}, true);
  const auto arm = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  // Takes the precision as an argument because feeds and fetches use kAny while the computing host
  // kernels use kFloat.
  const auto host = [](mw::OpDef& op, const char* alias, PrecisionType p) {
    op.KernelType(alias, TARGET(kHost), p, DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("x", 0), "def", PRECISION(kAny));
  host(b.AddFeed("m", 1), "def", PRECISION(kAny));
  arm(b.AddOp("instance_norm")
          .Input("X", {"x"})
          .Input("Scale", {"is"})
          .Input("Bias", {"ib"})
          .Output("Y", {"a"})
          .Output("SavedMean", {"im"})
          .Output("SavedVariance", {"iv"})
          .SetFloat("epsilon", 1e-5f)
          .SetString("activation_type", "leaky_relu")
          .SetFloat("alpha", 0.1f));
  // The channel count must stay divisible by the group count: 6 channels in 3 groups normalise 2
  // channels together.
  arm(b.AddOp("group_norm")
          .Input("X", {"a"})
          .Input("Scale", {"gs"})
          .Input("Bias", {"gb"})
          .Output("Y", {"g"})
          .Output("Mean", {"gm"})
          .Output("Variance", {"gv"})
          .SetFloat("epsilon", 1e-5f)
          .SetInt("groups", kGroups)
          .SetString("data_layout", "NCHW"));
  // The constant term k of 2 keeps the base of the power at 2 or more, so the division is defined
  // even where all neighbouring channels are zero.
  arm(b.AddOp("lrn")
          .Input("X", {"g"})
          .Output("Out", {"l"})
          .SetInt("n", 5)
          .SetFloat("alpha", 0.5f)
          .SetFloat("beta", 0.75f)
          .SetFloat("k", 2.f));
  host(b.AddOp("norm")
           .Input("X", {"l"})
           .Output("Out", {"n"})
           .SetInt("axis", 1)
           .SetFloat("epsilon", 1e-10f),
       "def", PRECISION(kFloat));
  // Axis -1 is the width, so each row of 5 values collapses to the cube root of its summed
  // absolute cubes.
  host(b.AddOp("p_norm")
           .Input("X", {"n"})
           .Output("Out", {"p"})
           .SetInt("axis", -1)
           .SetFloat("porder", 3.f),
       "def", PRECISION(kFloat));
  host(b.AddOp("inverse").Input("Input", {"m"}).Output("Output", {"minv"}), "fp32",
       PRECISION(kFloat));
  host(b.AddFetch("p", 0), "def", PRECISION(kAny));
  host(b.AddFetch("minv", 1), "def", PRECISION(kAny));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  writer.AddParam(mw::MakeParam("is", {kC}, Ramp(kC, 0.5f, 0.25f)));
  writer.AddParam(mw::MakeParam("ib", {kC}, Ramp(kC, -0.5f, 0.2f)));
  writer.AddParam(mw::MakeParam("gs", {kC}, Ramp(kC, 1.5f, -0.2f)));
  writer.AddParam(mw::MakeParam("gb", {kC}, Ramp(kC, 0.3f, -0.1f)));
  return writer.ToBytes();
}

}  // namespace norm_model

namespace layer_norm_model {

// One factor per column of the last axis, so the length has to stay kW. The negative entry flips
// the sign of its column.
std::vector<float> Scale() { return {0.5f, 1.f, 1.5f, -2.f, 0.25f}; }
std::vector<float> Bias() { return {0.f, -1.f, 2.f, 0.5f, 3.f}; }

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "y1", "y2"}) b.AddTensorVar(v, mw::var_type::kFP32, {-1, kC, kW});
  for (const char* v : {"m1", "v1", "m2", "v2"}) b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  b.AddTensorVar("s", mw::var_type::kFP32, {kW}, true);
  b.AddTensorVar("b", mw::var_type::kFP32, {kW}, true);
  b.AddFeed("x", 0);
  // With begin_norm_axis 2 each row of kW = 5 values has its own mean and variance, 3 rows per
  // batch entry. Scale and bias therefore hold 5 values.
  b.AddOp("layer_norm")
      .Input("X", {"x"})
      .Input("Scale", {"s"})
      .Input("Bias", {"b"})
      .Output("Y", {"y1"})
      .Output("Mean", {"m1"})
      .Output("Variance", {"v1"})
      .SetInt("begin_norm_axis", 2)
      .SetFloat("epsilon", kEps);
  // Reads the first operator's output and normalises over both trailing axes, 3 * 5 = 15 values
  // per batch entry. No Scale or Bias is passed.
  b.AddOp("layer_norm")
      .Input("X", {"y1"})
      .Output("Y", {"y2"})
      .Output("Mean", {"m2"})
      .Output("Variance", {"v2"})
      .SetInt("begin_norm_axis", 1)
      .SetFloat("epsilon", kEps);
  b.AddFetch("y1", 0);
  b.AddFetch("m1", 1);
  b.AddFetch("v1", 2);
  b.AddFetch("y2", 3);
  b.AddFetch("v2", 4);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  writer.AddParam(mw::MakeParam("s", {kW}, Scale()));
  writer.AddParam(mw::MakeParam("b", {kW}, Bias()));
  return writer.ToBytes();
}

}  // namespace layer_norm_model

}  // namespace networks
}  // namespace zent
}  // namespace morvik

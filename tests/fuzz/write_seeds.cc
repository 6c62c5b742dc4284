// Writes the seed containers of the model-loader fuzz target into a
// directory: every operator of small classifiers alone, and a few models
// of the glue and shape operators.
//
//   morvik_write_fuzz_seeds <dir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/model_writer/model_writer.h"
#include "tools/networks/networks.h"

namespace morvik {
namespace zent {
namespace fuzz {
namespace {

namespace mw = model_writer;
namespace nw = networks;

void ArmFloat(mw::OpDef& op) { op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW)); }

std::string Write(const mw::ProgramBuilder& prog, const std::vector<mw::ParamDef>& params,
                  uint16_t meta_version = 2) {
  mw::ContainerWriter writer(meta_version);
  writer.set_program(prog);
  for (const mw::ParamDef& p : params) writer.AddParam(p);
  return writer.ToBytes();
}

// Two inputs concatenated over the channels, then softmax.
std::string ConcatSoftmax() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("a", mw::var_type::kFP32, {-1, 2, 3});
  b.AddTensorVar("b", mw::var_type::kFP32, {-1, 3, 3});
  b.AddTensorVar("ab", mw::var_type::kFP32, {-1, 5, 3});
  b.AddTensorVar("p", mw::var_type::kFP32, {-1, 5, 3});
  b.AddFeed("a", 0);
  b.AddFeed("b", 1);
  ArmFloat(b.AddOp("concat").Input("X", {"a", "b"}).Output("Out", {"ab"}).SetInt("axis", 1));
  ArmFloat(b.AddOp("softmax").Input("X", {"ab"}).Output("Out", {"p"}).SetInt("axis", 1));
  b.AddFetch("p", 0);
  return Write(prog, {});
}

// Average pooling with padding, prelu over channels, pad2d, scale.
std::string PoolPreluPad() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 2, 2, 7});
  b.AddTensorVar("alpha", mw::var_type::kFP32, {2}, true);
  b.AddTensorVar("p", mw::var_type::kFP32, {-1, 2, 2, 7});
  b.AddTensorVar("q", mw::var_type::kFP32, {-1, 2, 2, 7});
  b.AddTensorVar("r", mw::var_type::kFP32, {-1, 2, 4, 9});
  b.AddTensorVar("s", mw::var_type::kFP32, {-1, 2, 4, 9});
  b.AddFeed("x", 0);
  ArmFloat(b.AddOp("pool2d")
               .Input("X", {"x"})
               .Output("Out", {"p"})
               .SetString("pooling_type", "avg")
               .SetInts("ksize", {5, 5})
               .SetInts("strides", {1, 1})
               .SetInts("paddings", {2, 2})
               .SetBool("exclusive", false)
               .SetBool("global_pooling", false)
               .SetString("padding_algorithm", "EXPLICIT"));
  ArmFloat(b.AddOp("prelu").Input("X", {"p"}).Input("Alpha", {"alpha"}).Output("Out", {"q"})
               .SetString("mode", "channel"));
  ArmFloat(b.AddOp("pad2d")
               .Input("X", {"q"})
               .Output("Out", {"r"})
               .SetInts("paddings", {1, 1, 1, 1})
               .SetString("mode", "constant")
               .SetFloat("pad_value", 0.5f)
               .SetString("data_format", "NCHW"));
  ArmFloat(b.AddOp("scale").Input("X", {"r"}).Output("Out", {"s"}).SetFloat("scale", 2.f)
               .SetFloat("bias", 1.f).SetBool("bias_after_scale", true));
  b.AddFetch("s", 0);
  return Write(prog, {mw::MakeParam("alpha", {2}, std::vector<float>{0.25f, 0.5f})});
}

// transpose2, reshape2, flatten2, arg_max, unsqueeze2 (the glue operators).
std::string ShapeGlue() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 3, 4, 5});
  b.AddTensorVar("nhwc", mw::var_type::kFP32, {-1, 4, 5, 3});
  b.AddTensorVar("rows", mw::var_type::kFP32, {-1, 20, 3});
  b.AddTensorVar("flat", mw::var_type::kFP32, {-1, 60});
  b.AddTensorVar("best", mw::var_type::kInt32, {-1, 20});
  b.AddTensorVar("best3", mw::var_type::kInt32, {-1, 1, 20});
  for (const char* xs : {"xs1", "xs2", "xs3", "xs4"}) b.AddTensorVar(xs, mw::var_type::kInt64, {});
  b.AddFeed("x", 0);
  b.AddOp("transpose2").Input("X", {"x"}).Output("Out", {"nhwc"}).Output("XShape", {"xs1"})
      .SetInts("axis", {0, 2, 3, 1})
      .KernelType("def", TARGET(kARM), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddOp("reshape2").Input("X", {"nhwc"}).Output("Out", {"rows"}).Output("XShape", {"xs2"})
      .SetInts("shape", {0, -1, 3});
  b.AddOp("flatten2").Input("X", {"nhwc"}).Output("Out", {"flat"}).Output("XShape", {"xs3"})
      .SetInt("axis", 1);
  b.AddOp("arg_max").Input("X", {"rows"}).Output("Out", {"best"}).SetInt64("axis", -1)
      .SetInt("dtype", 2)
      .KernelType("fp32", TARGET(kARM), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddOp("unsqueeze2").Input("X", {"best"}).Output("Out", {"best3"}).Output("XShape", {"xs4"})
      .SetInts("axes", {1});
  b.AddFetch("flat", 0);
  b.AddFetch("best3", 1);
  return Write(prog, {});
}

// matmul of two fed matrices, an elementwise product with a weight, relu6.
std::string MatmulElementwise(uint16_t meta_version) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {3, 4});
  b.AddTensorVar("y", mw::var_type::kFP32, {4, 5});
  b.AddTensorVar("w", mw::var_type::kFP32, {5}, true);
  b.AddTensorVar("xy", mw::var_type::kFP32, {3, 5});
  b.AddTensorVar("m", mw::var_type::kFP32, {3, 5});
  b.AddTensorVar("r", mw::var_type::kFP32, {3, 5});
  b.AddFeed("x", 0);
  b.AddFeed("y", 1);
  ArmFloat(b.AddOp("matmul").Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"xy"})
               .SetBool("transpose_X", false).SetBool("transpose_Y", false).SetFloat("alpha", 1.f));
  ArmFloat(b.AddOp("elementwise_mul").Input("X", {"xy"}).Input("Y", {"w"}).Output("Out", {"m"})
               .SetInt("axis", -1));
  ArmFloat(b.AddOp("relu6").Input("X", {"m"}).Output("Out", {"r"}).SetFloat("threshold", 6.f));
  b.AddFetch("r", 0);
  return Write(prog, {mw::MakeParam("w", {5}, std::vector<float>{1, -2, 3, -4, 5})},
               meta_version);
}

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <dir>\n", argv[0]);
    return 2;
  }
  std::map<std::string, std::string> seeds = {
      {"concat_softmax", ConcatSoftmax()},
      {"pool_prelu_pad", PoolPreluPad()},
      {"shape_glue", ShapeGlue()},
      {"matmul_elementwise_v1", MatmulElementwise(1)},
      {"matmul_elementwise_v2", MatmulElementwise(2)},
  };
  nw::NetworkOptions options;
  options.input_size = 32;
  options.width = 0.25f;
  options.num_classes = 10;
  for (bool fold : {true, false}) {
    options.fold_batch_norm = fold;
    options.fuse_activations = fold;
    for (const nw::NetworkEntry& entry : nw::Networks()) {
      const nw::Network net = entry.build(options);
      // At most two seeds of each operator type per network.
      std::map<std::string, int> per_type;
      for (size_t i = 0; i < net.block().ops.size(); ++i) {
        const std::string& type = net.block().ops[i].type;
        if (type == "feed" || type == "fetch" || per_type[type]++ >= 2) continue;
        const std::string name = std::string(entry.name) + (fold ? "_folded_" : "_") +
                                 std::to_string(i) + "_" + type;
        seeds[name] = nw::SingleOpNetwork(net, i).ToBytes();
      }
    }
  }
  for (const auto& s : seeds) mw::WriteBytesToFile(std::string(argv[1]) + "/" + s.first, s.second);
  std::printf("%zu seeds written to %s\n", seeds.size(), argv[1]);
  return 0;
}

}  // namespace
}  // namespace fuzz
}  // namespace zent
}  // namespace morvik

int main(int argc, char** argv) { return morvik::zent::fuzz::Main(argc, argv); }

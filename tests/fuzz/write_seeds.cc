// Writes the seed containers of the model-loader fuzz target into a
// directory: every operator of small classifiers (float and int8) alone, a
// few models of the glue and shape operators, and the models of every
// operator family the end-to-end tests build (control flow and tensor
// arrays, LoD sequences, gather/scatter, ordering, slicing and expansion,
// detection tails, recurrent layers, lookups and beam search, norms and
// reductions, resampling), their inputs given shapes, LoD levels and
// constants that make the program run through.
//
//   morvik_write_fuzz_seeds <dir>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/fuzz/model_decoder.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/decoding_models.h"
#include "tools/networks/detection_models.h"
#include "tools/networks/loops.h"
#include "tools/networks/networks.h"
#include "tools/networks/recurrent_models.h"
#include "tools/networks/reduction_models.h"
#include "tools/networks/sequence_models.h"
#include "tools/networks/tensor_models.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fuzz {
namespace {

namespace mw = model_writer;
namespace nw = networks;

// Takes the reference that the chained setters return, so a whole operator definition can be
// written as the argument and gets its kernel type last.
void ArmFloat(mw::OpDef& op) { op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW)); }

// Packs a program and its parameters into container bytes. The version matters to
// MatmulElementwise, which is written as both 1 and 2; the other callers keep the default.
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
  // The channel extents add up along axis 1: 2 + 3 = 5.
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
  // The declared shapes follow the operators. A 5x5 window with padding 2 and stride 1 keeps the
  // size (2 + 4 - 5 + 1 = 2 and 7 + 4 - 5 + 1 = 7), and pad2d then adds one cell on each side,
  // giving 4 and 9.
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
  // One slope for each of the 2 channels, under the name and dims declared for the variable above.
  return Write(prog, {mw::MakeParam("alpha", {2}, std::vector<float>{0.25f, 0.5f})});
}

// transpose2, reshape2, flatten2, arg_max, unsqueeze2 (the glue operators).
std::string ShapeGlue() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // The shapes trace the chain: axis {0, 2, 3, 1} turns {-1, 3, 4, 5} into {-1, 4, 5, 3}; reshape
  // keeps the batch and infers 4 * 5 = 20; flatten gives 4 * 5 * 3 = 60; arg_max drops the last
  // axis, and unsqueeze2 puts a 1 at position 1. Changing one extent means changing those after
  // it.
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 3, 4, 5});
  b.AddTensorVar("nhwc", mw::var_type::kFP32, {-1, 4, 5, 3});
  b.AddTensorVar("rows", mw::var_type::kFP32, {-1, 20, 3});
  b.AddTensorVar("flat", mw::var_type::kFP32, {-1, 60});
  b.AddTensorVar("best", mw::var_type::kInt32, {-1, 20});
  b.AddTensorVar("best3", mw::var_type::kInt32, {-1, 1, 20});
  // Each of the four operators with an XShape output gets a variable of its own to write.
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
  // The graph forks at nhwc, one branch ending in flat and the other in best3, so both are
  // fetched.
  b.AddFetch("flat", 0);
  b.AddFetch("best3", 1);
  return Write(prog, {});
}

// matmul of two fed matrices, an elementwise product with a weight, relu6.
std::string MatmulElementwise(uint16_t meta_version) {
  // {3, 4} times {4, 5} gives {3, 5}; axis -1 lines w up with the last extent, one weight per
  // column. The target's fill is never negative, so the negative weights are what bring relu6
  // values below zero.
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

// How the fuzz target runs a fed variable: the declared dims (the target
// makes -1 extents 1) and LoD levels (it splits the rows in halves per
// level).
struct Fed {
  // Must name a variable of block 0, the one block Seed searches for it.
  std::string var;
  std::vector<int64_t> dims;
  // Seed applies a level only when it is above 0, so 0 keeps whatever the model already declares.
  int32_t lod_level = 0;
};
// A fed variable replaced by a constant (the target fills inputs with
// i % 7, which leaves a loop bound or a count 0): its feed writes
// "<var>@fed" instead, and fill_constant writes the var.
struct Pinned {
  std::string var;
  // Given as a float whatever the element type; the inserted fill_constant takes its dtype from
  // the variable.
  float value;
};

// The reference points into b.vars and dies when that vector grows, so finish with it before
// adding a variable.
mw::VarDef& FindVar(mw::BlockDef& b, const std::string& name) {
  for (mw::VarDef& v : b.vars) {
    if (v.name == name) return v;
  }
  LOG(FATAL) << "no variable " << name;
  return b.vars.front();
}

// An int attribute set to `value` on every operator of the program that
// has it.
struct IntAttr {
  std::string name;
  int32_t value;
};

// The model with its fed variables declared and pinned, and its attributes
// set, as listed.
std::string Seed(const std::string& bytes, const std::vector<Fed>& fed,
                 const std::vector<Pinned>& pinned = {}, const std::vector<IntAttr>& attrs = {}) {
  ModelDef model;
  CHECK(DecodeModel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &model));
  for (const IntAttr& a : attrs) {
    // Walks every block, so operators in nested blocks get the value as well.
    for (size_t i = 0; i < model.program.blocks_size(); ++i) {
      for (mw::OpDef& op : model.program.block(i).ops) {
        if (op.FindAttr(a.name) != nullptr) op.SetInt(a.name, a.value);
      }
    }
  }
  mw::BlockDef& b = model.program.block(0);
  for (const Fed& f : fed) {
    mw::VarDef& v = FindVar(b, f.var);
    v.dims = f.dims;
    if (f.lod_level > 0) v.lod_level = f.lod_level;
  }
  // Pins come after the fed dims because the constant's shape is read from them: branch_merge
  // first declares b as {1}, then pins it with shape {1}.
  for (const Pinned& p : pinned) {
    // A copy, not a reference: the push_back below may move the vector's storage, and the original
    // variable must keep its name for the operators that read it.
    mw::VarDef copy = FindVar(b, p.var);
    std::vector<int32_t> shape;
    // Missing dims count as {1}, and negative extents become 1, as the target does with -1: {-1,
    // 3} is filled as {1, 3}.
    for (int64_t d : copy.dims.value_or(std::vector<int64_t>{1})) {
      shape.push_back(static_cast<int32_t>(d < 0 ? 1 : d));
    }
    copy.name = p.var + "@fed";
    b.vars.push_back(copy);
    bool found = false;
    for (auto op = b.ops.begin(); op != b.ops.end(); ++op) {
      // The type is tested first, so operators without outputs never reach at(0), which would
      // throw.
      if (op->type != "feed" || op->outputs.at(0).arguments->at(0) != p.var) continue;
      op->outputs.at(0).arguments->at(0) = copy.name;
      mw::OpDef fill;
      fill.type = "fill_constant";
      fill.Output("Out", {p.var})
          .SetInt("dtype", copy.data_type.value())
          .SetInts("shape", shape)
          .SetFloat("value", p.value)
          .SetBool("force_cpu", false);
      // Placed right after the feed, the constant is written before the operators that follow can
      // read the variable. The insertion invalidates op and the end of the loop, hence the break
      // below.
      b.ops.insert(op + 1, fill);
      found = true;
      break;
    }
    CHECK(found) << p.var << " is not fed";
  }
  return model.ToBytes();
}

// The models of the operator families, each input shaped so the program
// runs through.
std::map<std::string, std::string> FamilySeeds() {
  // The keys end up as file names in Main, so they must be unique and fit for a path.
  std::map<std::string, std::string> seeds;
  // Control flow and tensor arrays.
  seeds["loop_counting"] = Seed(nw::CountingLoopModel(), {}, {{"n", 4}});
  // n is pinned to 3, the count both array loops are built with; the fill would leave it at 0.
  seeds["loop_array_stack"] = Seed(nw::ArrayLoopModel(true, 3), {{"x", {4}}}, {{"n", 3}});
  seeds["loop_array_concat"] = Seed(nw::ArrayLoopModel(false, 3), {{"x", {2}}}, {{"n", 3}});
  // The fill makes both a and b 0; pinning b to 1 makes the two differ.
  seeds["branch_merge"] =
      Seed(nw::BranchMergeModel(), {{"x", {3}}, {"a", {1}}, {"b", {1}}}, {{"b", 1}});
  seeds["tensor_array"] = Seed(nw::TensorArrayModel(), {{"x", {2, 3}}});
  // LoD sequences.
  seeds["seq_split_merge"] =
      Seed(nw::SplitMergeModel(3), {{"x", {6, 3}, 1}, {"row_mask", {6, 1}}, {"seq_mask", {2, 1}}});
  // The 5 rows at one LoD level are split by the target as {0, 2, 5}, two sequences of 2 and 3
  // rows. The 3 columns match the model's first argument.
  seeds["seq_crf"] =
      Seed(nw::CrfDecodingModel(3, std::vector<float>(15, 0.5f)), {{"emission", {5, 3}, 1}});
  // The 6 tokens split into two sequences of 3, while rows holds 2 padded rows of 3 with one
  // length each. The fill sets the lengths to 0 and 1, within the row.
  seeds["seq_ctc"] =
      Seed(nw::CtcAlignModel(), {{"tokens", {6, 1}, 1}, {"rows", {2, 3}}, {"lengths", {2, 1}}});
  seeds["seq_pad_mask"] = Seed(nw::SequencePadMaskModel(), {{"x", {5, 2}, 1}, {"r", {2, 3}}});
  seeds["seq_glue"] = Seed(nw::SequenceGlueModel(), {{"x", {5, 1}, 1}});
  // Gather/scatter, ordering, slicing and expansion.
  seeds["gather_scatter"] = Seed(nw::GatherScatterModel(6, 5), {{"ids", {4, 1}}, {"cols", {3}}});
  // The 3 given to kk stays below the 9 scores in a row; changing the model's size means checking
  // both.
  seeds["ordering"] = Seed(nw::OrderingModel(9), {{"scores", {2, 9}}, {"key", {2}}}, {{"kk", 3}});
  seeds["slicing"] = Seed(nw::SlicingModel(6), {{"x", {2, 3, 4, 5}}, {"ids", {2, 6}}});
  seeds["expand_pad"] =
      Seed(nw::ExpandPadModel(), {{"x", {2, 1, 4}}, {"y", {1, 2, 3, 4, 5}}, {"z", {1, 2, 3}}});
  // Detection tails.
  seeds["box_clip_polygon"] =
      Seed(nw::BoxClipPolygonModel(), {{"boxes", {3, 4}, 1}, {"im_info", {2, 3}}});
  // Taken without Seed, so it runs with the shapes and levels the model itself declares.
  seeds["crop_density_prior"] = nw::CropDensityPriorModel();
  {
    namespace rm = nw::retinanet_model;
    // Each level adds three inputs named by its number (feat0, box0, score0). Their extents come
    // from the model's own constants, so boxes and scores agree on the anchors of a level.
    std::vector<Fed> fed = {{"im", {rm::kImages, 3}}};
    for (int l = 0; l < rm::kLevels; ++l) {
      const std::string s = std::to_string(l);
      fed.push_back({"feat" + s, {rm::kImages, 4, rm::kSide[l], rm::kSide[l]}});
      fed.push_back({"box" + s, {rm::kImages, rm::Anchors(l), 4}});
      fed.push_back({"score" + s, {rm::kImages, rm::Anchors(l), rm::kClasses}});
    }
    seeds["retinanet"] = Seed(rm::ModelBytes(), fed);
  }
  // One options object serves the SSD and YOLO models in turn. The order of assignments matters:
  // SSD is built at 96 with 11 classes, YOLO at 64 with 3, and width stays 0.25 throughout.
  nw::NetworkOptions detector;
  detector.input_size = 96;
  detector.width = 0.25f;
  detector.num_classes = 11;
  nw::SsdOptions ssd;
  ssd.part = nw::SsdOptions::Part::kPostprocess;
  seeds["ssd_tail"] = nw::MobileNetSsd(detector, ssd).ToBytes();
  // Everything else is kept from the previous seed, so the pair differs in this option alone.
  ssd.host_box_coder = true;
  seeds["ssd_tail_host_box_coder"] = nw::MobileNetSsd(detector, ssd).ToBytes();
  detector.input_size = 64;
  detector.num_classes = 3;
  seeds["yolo_multiclass_nms"] = nw::TinyYolo(detector).ToBytes();
  nw::YoloOptions yolo;
  yolo.tail = nw::YoloOptions::Tail::kMatrixNms;
  seeds["yolo_matrix_nms"] = nw::TinyYolo(detector, yolo).ToBytes();
  // Recurrent layers.
  seeds["lstm"] = Seed(nw::LstmSequenceModel(3, 4).bytes, {{"x", {5, 3}, 1}});
  seeds["lstm_int8"] = Seed(nw::LstmInt8SequenceModel(3, 4).bytes, {{"x", {5, 3}, 1}});
  // h0 has one row per sequence, not per time step: the 5 rows of x split into 2 sequences, hence
  // {2, 4}.
  seeds["gru"] = Seed(nw::GruSequenceModel(3, 4).bytes, {{"x", {5, 3}, 1}, {"h0", {2, 4}}});
  // No LoD here, so h_prev has one row for each of the 5 rows of x.
  seeds["gru_unit"] = Seed(nw::GruUnitModel(3, 4).bytes, {{"x", {5, 3}}, {"h_prev", {5, 4}}});
  nw::RnnModelSpec rnn;
  rnn.layers = 2;
  rnn.directions = 2;
  rnn.lengths = true;
  // The first extent of h0 and c0 is layers * directions = 2 * 2 = 4, and the second is the batch
  // of 2, which len matches with one length per entry.
  seeds["rnn_lstm"] = Seed(nw::MakeRnnModel(rnn).bytes,
                           {{"x", {4, 2, 3}}, {"h0", {4, 2, 4}}, {"c0", {4, 2, 4}}, {"len", {2}}});
  // Starting from a fresh spec drops the layers, directions and lengths set for the LSTM; h0
  // accordingly shrinks from 4 to 1 in its first extent.
  rnn = nw::RnnModelSpec();
  rnn.lstm = false;
  rnn.unbind_columns = true;
  seeds["rnn_gru"] = Seed(nw::MakeRnnModel(rnn).bytes, {{"x", {4, 2, 3}}, {"h0", {1, 2, 4}}});
  // Lookups and beam search.
  seeds["lookup_table"] = Seed(nw::lookup_table_model::ModelBytes(), {{"ids", {5, 1}}});
  // The fill writes 0 to 6, so a depth of 7 is above every id; a smaller pin would leave some ids
  // out of range.
  seeds["gather_tree"] =
      Seed(nw::GatherTreeModel(), {{"ids", {3, 2, 7}}, {"parents", {3, 2, 7}}, {"labels", {4, 1}}},
           {{"depth", 7}});
  // Two levels over 2 rows both come out as {0, 1, 2}. An end_id of 5 differs from both starting
  // ids, so neither beam begins on the end token.
  seeds["beam_decoding"] =
      Seed(nw::beam_decoding_model::ModelBytes(nw::beam_decoding_model::RandomTables(1)),
           {{"start_ids", {2, 1}, 2}, {"start_scores", {2, 1}, 2}}, {},
           {{"end_id", 5}});  // the fill starts the beams on 0 and 1
  // Norms, reductions and resampling.
  seeds["reductions"] = Seed(nw::ReductionsModel(3, 4, 5),
                             {{"x", {2, 3, 4, 5}}, {"xi", {2, 3, 4, 5}}, {"xb", {2, 3, 4, 5}}});
  seeds["norms"] = Seed(nw::norm_model::ModelBytes(), {{"m", {2, 3, 3}}});
  seeds["layer_norm"] = Seed(nw::layer_norm_model::ModelBytes(), {{"x", {2, 3, 5}}});
  // Like crop_density_prior, this keeps the shapes the model declares.
  seeds["resample"] = nw::resample_model::ModelBytes();
  return seeds;
}

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <dir>\n", argv[0]);
    return 2;
  }
  // The same matmul program appears in both container versions, so both formats have a seed.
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
  // Each network is cut up twice, with batch norm folding and activation fusion both on, then both
  // off. The two passes share the map, and "_folded_" in the name keeps them apart.
  for (bool fold : {true, false}) {
    options.fold_batch_norm = fold;
    options.fuse_activations = fold;
    // A copy, since the int8 networks are appended to it.
    std::vector<nw::NetworkEntry> entries = nw::Networks();
    const std::vector<nw::NetworkEntry>& int8 = nw::Int8Networks();
    entries.insert(entries.end(), int8.begin(), int8.end());
    for (const nw::NetworkEntry& entry : entries) {
      const nw::Network net = entry.build(options);
      // At most two seeds of each operator type per network.
      std::map<std::string, int> per_type;
      for (size_t i = 0; i < net.block().ops.size(); ++i) {
        const std::string& type = net.block().ops[i].type;
        // The count rises only for operators that are neither feed nor fetch, as || stops early.
        // The third conv2d of a network, say, finds 2 there and is skipped.
        if (type == "feed" || type == "fetch" || per_type[type]++ >= 2) continue;
        // The operator's index keeps two seeds of one type apart, as in "<entry>_folded_3_conv2d".
        const std::string name = std::string(entry.name) + (fold ? "_folded_" : "_") +
                                 std::to_string(i) + "_" + type;
        seeds[name] = nw::SingleOpNetwork(net, i).ToBytes();
      }
    }
  }
  // insert keeps an existing entry, so a family seed whose name is already taken would be dropped
  // without notice. The keys are const and get copied; the bytes are moved.
  for (auto& s : FamilySeeds()) seeds.insert(std::move(s));
  for (const auto& s : seeds) mw::WriteBytesToFile(std::string(argv[1]) + "/" + s.first, s.second);
  std::printf("%zu seeds written to %s\n", seeds.size(), argv[1]);
  return 0;
}

}  // namespace
}  // namespace fuzz
}  // namespace zent
}  // namespace morvik

int main(int argc, char** argv) { return morvik::zent::fuzz::Main(argc, argv); }

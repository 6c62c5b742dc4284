/*
 * Builds small programs over variable-length sequences and returns each as serialised bytes,
 * parameters included where it has any. The functions share no state and follow one path: declare
 * variables, feed inputs, add each operator after those whose outputs it reads, fetch results, and
 * pass the program to a ContainerWriter. The numbers given to AddFeed and AddFetch fix the order
 * in which a caller passes inputs and reads outputs, so renumbering them changes the interface.
 */
#include "tools/networks/sequence_models.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

// split at level 1 (rows under X's one level) -> scale by 2 plus 1 / scale
// by -1 -> merge at level 1; split at level 0 (sequences) -> relu / abs ->
// merge at level 0.
std::string SplitMergeModel(int64_t width) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, width});
  b.AddTensorVar("row_mask", mw::var_type::kBool, {-1, 1});
  b.AddTensorVar("seq_mask", mw::var_type::kBool, {-1, 1});
  for (const char* v : {"rt", "rf", "rt2", "rf2", "rows", "st", "sf", "st2", "sf2", "seqs"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1, width});
  }
  b.AddFeed("x", 0);
  b.AddFeed("row_mask", 1);
  b.AddFeed("seq_mask", 2);
  const auto split = [&b](const char* mask, const char* t, const char* f, int level) {
    b.AddOp("split_lod_tensor")
        .Input("X", {"x"})
        .Input("Mask", {mask})
        .Output("OutTrue", {t})
        .Output("OutFalse", {f})
        .SetInt("level", level);
  };
  // Reads x again beside the two branches: the mask says which branch supplies the next piece, and
  // x gives the sequence layout the pieces go back into. The level must be the one used for the
  // split.
  const auto merge = [&b](const char* mask, const char* t, const char* f, const char* out,
                          int level) {
    b.AddOp("merge_lod_tensor")
        .Input("X", {"x"})
        .Input("Mask", {mask})
        .Input("InTrue", {t})
        .Input("InFalse", {f})
        .Output("Out", {out})
        .SetInt("level", level);
  };
  // With bias_after_scale the result is s * in + bias, so 3 becomes 2 * 3 + 1 = 7 on the true
  // side; adding the bias first would give 8.
  const auto scale = [&b](const char* in, const char* out, float s, float bias) {
    b.AddOp("scale")
        .Input("X", {in})
        .Output("Out", {out})
        .SetFloat("scale", s)
        .SetFloat("bias", bias)
        .SetBool("bias_after_scale", true);
  };
  split("row_mask", "rt", "rf", 1);
  scale("rt", "rt2", 2.f, 1.f);
  scale("rf", "rf2", -1.f, 0.f);
  merge("row_mask", "rt2", "rf2", "rows", 1);
  // This mask has one entry per sequence: with lengths 2 and 3, {true, false} sends the first two
  // rows to relu and the last three to abs.
  split("seq_mask", "st", "sf", 0);
  b.AddOp("relu").Input("X", {"st"}).Output("Out", {"st2"});
  b.AddOp("abs").Input("X", {"sf"}).Output("Out", {"sf2"});
  merge("seq_mask", "st2", "sf2", "seqs", 0);
  b.AddFetch("rows", 0);
  b.AddFetch("seqs", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The parameter has two rows more than a square tag-by-tag table, so `transition` must hold (tags
// + 2) * tags values: 15 for 3 tags.
std::string CrfDecodingModel(int64_t tags, const std::vector<float>& transition) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("emission", mw::var_type::kFP32, {-1, tags});
  b.AddTensorVar("w", mw::var_type::kFP32, {tags + 2, tags}, true);
  b.AddTensorVar("path", mw::var_type::kInt64, {-1, 1});
  b.AddFeed("emission", 0);
  b.AddOp("crf_decoding")
      .Input("Emission", {"emission"})
      .Input("Transition", {"w"})
      .Output("ViterbiPath", {"path"});
  b.AddFetch("path", 0);
  mw::ContainerWriter writer(2);
  writer.set_program(prog).AddParam(mw::MakeParam("w", {tags + 2, tags}, transition));
  return writer.ToBytes();
}

// ctc_align of LoD tokens, and of padded rows with lengths.
std::string CtcAlignModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"tokens", "aligned", "rows", "lengths", "out_rows", "out_lengths"}) {
    b.AddTensorVar(v, mw::var_type::kInt64, {-1, -1});
  }
  b.AddFeed("tokens", 0);
  b.AddFeed("rows", 1);
  b.AddFeed("lengths", 2);
  const auto host_i64 = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kHost), PRECISION(kInt64), DATALAYOUT(kNCHW));
  };
  // Repeats are merged before blanks are dropped, so a blank keeps equal tokens apart: 1 1 0 1 2
  // gives 1 1 2.
  host_i64(b.AddOp("ctc_align")
               .Input("Input", {"tokens"})
               .Output("Output", {"aligned"})
               .SetInt("blank", 0)
               .SetBool("merge_repeated", true)
               .SetInt("padding_value", 0));
  // The blank is 5 here and repeats stay: a row 1 1 5 2 of length 4 gives 1 1 2 -7 and length 3,
  // the freed tail filled with padding_value.
  host_i64(b.AddOp("ctc_align")
               .Input("Input", {"rows"})
               .Input("InputLength", {"lengths"})
               .Output("Output", {"out_rows"})
               .Output("OutputLength", {"out_lengths"})
               .SetInt("blank", 5)
               .SetBool("merge_repeated", false)
               .SetInt("padding_value", -7));
  b.AddFetch("aligned", 0);
  b.AddFetch("out_rows", 1);
  b.AddFetch("out_lengths", 2);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

std::string SequencePadMaskModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 2});
  b.AddTensorVar("r", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("pv", mw::var_type::kFP32, {1}, true);
  for (const char* v : {"padded", "back", "mask", "expanded"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  }
  b.AddTensorVar("len", mw::var_type::kInt64, {-1});
  b.AddFeed("x", 0);
  b.AddFeed("r", 1);
  // A padded_length of -1 pads to the longest sequence: with lengths 2 and 3, padded is {2, 3, 2},
  // its one free row holds -7 from pv, and len is 2 3. The unpad needs that len to drop the free
  // row again.
  b.AddOp("sequence_pad")
      .Input("X", {"x"})
      .Input("PadValue", {"pv"})
      .Output("Out", {"padded"})
      .Output("Length", {"len"})
      .SetInt("padded_length", -1);
  b.AddOp("sequence_unpad").Input("X", {"padded"}).Input("Length", {"len"}).Output("Out", {"back"});
  // maxlen -1 takes the largest length, so lengths 2 and 3 give mask rows 1 1 0 and 1 1 1.
  b.AddOp("sequence_mask")
      .Input("X", {"len"})
      .Output("Y", {"mask"})
      .SetInt("maxlen", -1)
      .SetInt("out_dtype", 5)
      .KernelType("int64", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  // Row i of r is repeated over the length of sequence i of x, so r needs one row per sequence: 2
  // rows with lengths 2 and 3 give 5.
  b.AddOp("sequence_expand_as").Input("X", {"r"}).Input("Y", {"x"}).Output("Out", {"expanded"});
  b.AddFetch("padded", 0);
  b.AddFetch("back", 1);
  b.AddFetch("mask", 2);
  b.AddFetch("expanded", 3);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  writer.AddParam(mw::MakeParam("pv", {1}, std::vector<float>{-7.f}));
  return writer.ToBytes();
}

std::string SequenceGlueModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 1});
  b.AddTensorVar("sm", mw::var_type::kFP32, {-1, 1});
  b.AddTensorVar("dims", mw::var_type::kInt32, {2});
  b.AddTensorVar("av", mw::var_type::kFP32, {2, 1});
  b.AddTensorVar("expanded", mw::var_type::kFP32, {-1, 1});
  b.AddFeed("x", 0);
  b.AddOp("sequence_softmax").Input("X", {"x"}).Output("Out", {"sm"});
  b.AddOp("shape").Input("Input", {"x"}).Output("Out", {"dims"});
  b.AddOp("assign_value")
      .Output("Out", {"av"})
      .SetInts("shape", {2, 1})
      .SetInt("dtype", 5)
      .SetFloats("fp32_values", {2.f, 3.f});
  // ref_level -1 picks the last LoD level of x. av has two rows, so x must bring two sequences:
  // lengths 2 and 3 turn 2 3 into 2 2 3 3 3.
  b.AddOp("sequence_expand")
      .Input("X", {"av"})
      .Input("Y", {"x"})
      .Output("Out", {"expanded"})
      .SetInt("ref_level", -1);
  b.AddFetch("sm", 0);
  b.AddFetch("dims", 1);
  b.AddFetch("expanded", 2);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik

/*
 * Builds small control-flow programs and returns them as serialised bytes. Each model declares its
 * variables in the outer block, appends operators in the order they are to run, and then adds the
 * sub-blocks that loops and branches refer to by index. The blocks share state through variable
 * names alone: a body declares nothing and reads and writes the outer block's variables. The outer
 * block is finished before a sub-block is added, so its reference isn't used after the program has
 * grown.
 */
#include "tools/networks/loops.h"

#include <string>
#include <utility>
#include <vector>

namespace morvik {
namespace zent {
namespace networks {
namespace {

// Makes a one-element tensor. The dtype code has to agree with the declared type of `out`: the
// callers pass 3 for kInt64 variables and 2 for the kInt32 mask. The value is given as a float
// even for integer tensors.
void Fill(mw::BlockDef& b, const std::string& out, int32_t dtype, float value) {
  b.AddOp("fill_constant")
      .Output("Out", {out})
      .SetInt("dtype", dtype)
      .SetInts("shape", {1})
      .SetFloat("value", value)
      .SetBool("force_cpu", false);
}

// Only the program is set, without parameters: the constants of these models are operator
// attributes and everything else is fed.
std::string Bytes(const mw::ProgramBuilder& prog) {
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The bias is added after scaling, so x = 3 with scale 2 and bias 1 gives 7, not 2 * (3 + 1) = 8.
mw::OpDef& AddScale(mw::BlockDef& b, const std::string& x, const std::string& out, float scale,
                    float bias) {
  return b.AddOp("scale")
      .Input("X", {x})
      .Output("Out", {out})
      .SetFloat("scale", scale)
      .SetFloat("bias", bias)
      .SetBool("bias_after_scale", true);
}

}  // namespace

// With the same name for x and out this updates a loop variable in place; with step 0 and two
// names it serves as a copy.
mw::OpDef& AddIncrement(mw::BlockDef& b, const std::string& x, const std::string& out, float step) {
  return b.AddOp("increment").Input("X", {x}).Output("Out", {out}).SetFloat("step", step);
}

mw::OpDef& AddInt64Compare(mw::BlockDef& b, const std::string& type, const std::string& x,
                           const std::string& y, const std::string& out) {
  return b.AddOp(type)
      .Input("X", {x})
      .Input("Y", {y})
      .Output("Out", {out})
      .SetInt("axis", -1)
      .SetBool("force_cpu", false)
      .KernelType("def", TargetType::kHost, PrecisionType::kInt64, DataLayoutType::kAny);
}

// `block` is an index into the program's blocks and may name one that is added later. The body has
// to recompute `cond`, or the loop never ends once entered.
mw::OpDef& AddWhile(mw::BlockDef& b, const std::string& cond, int32_t block) {
  return b.AddOp("while")
      .Input("Condition", {cond})
      .Input("X", {"acc"})
      .Output("Out", {"acc"})
      .SetBlock("sub_block", block);
}

// With n = 5, i0 = 2 and acc0 = 10 the body runs three times and gives acc = 13 and i = 5. With i0
// = 7 the first comparison is already false, so acc stays 10 and i stays 7.
std::string CountingLoopModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"n", "i0", "i"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  for (const char* v : {"acc0", "acc"}) b.AddTensorVar(v, mw::var_type::kFP32, {1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddFeed("n", 0);
  b.AddFeed("i0", 1);
  b.AddFeed("acc0", 2);
  // The loop changes i and acc in place, so it works on copies and leaves the fed tensors as they
  // were.
  AddIncrement(b, "i0", "i", 0.f);
  AddIncrement(b, "acc0", "acc", 0.f);
  AddInt64Compare(b, "less_than", "i", "n", "cond");
  // Block 1 is the body added below; the comparison before this row decides whether it runs at
  // all.
  AddWhile(b, "cond", 1);
  b.AddFetch("acc", 0);
  b.AddFetch("i", 1);
  mw::BlockDef& body = prog.AddBlock(0);
  AddIncrement(body, "acc", "acc", 1.f);
  AddIncrement(body, "i", "i", 1.f);
  // Compares the incremented i. Placed before the increment it would test the old value and let
  // one extra pass through.
  AddInt64Compare(body, "less_than", "i", "n", "cond");
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// For x = [[1, 2, 3]], x2 is [[3, 5, 7]]; read and chosen equal x2, copied equals x, and stacked
// holds both entries with shape {2, 1, 3}.
std::string TensorArrayModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("x2", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("i0", mw::var_type::kInt64, {1});
  b.AddTensorVar("i1", mw::var_type::kInt64, {1});
  b.AddTensorVar("mask", mw::var_type::kInt32, {1});
  for (const char* v : {"read", "copied", "stacked", "index", "reset", "chosen"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  }
  b.AddVar("arr", mw::var_type::kLoDTensorArray);
  b.AddVar("arr_copy", mw::var_type::kLoDTensorArray);
  b.AddFeed("x", 0);
  b.AddOp("scale")
      .Input("X", {"x"})
      .Output("Out", {"x2"})
      .SetFloat("scale", 2.f)
      .SetFloat("bias", 1.f)
      .SetBool("bias_after_scale", true);
  Fill(b, "i0", 3, 0.f);
  Fill(b, "i1", 3, 1.f);
  Fill(b, "mask", 2, 1.f);
  b.AddOp("write_to_array").Input("X", {"x"}).Input("I", {"i0"}).Output("Out", {"arr"});
  b.AddOp("write_to_array").Input("X", {"x2"}).Input("I", {"i1"}).Output("Out", {"arr"});
  b.AddOp("read_from_array").Input("X", {"arr"}).Input("I", {"i1"}).Output("Out", {"read"});
  b.AddOp("assign").Input("X", {"x"}).Output("Out", {"copied"});
  // The join below reads arr_copy rather than arr, so its result also depends on the array having
  // been copied entry by entry.
  b.AddOp("assign").Input("X", {"arr"}).Output("Out", {"arr_copy"});
  b.AddOp("tensor_array_to_tensor")
      .Input("X", {"arr_copy"})
      .Output("Out", {"stacked"})
      .Output("OutIndex", {"index"})
      .SetInt("axis", 0)
      .SetBool("use_stack", true);
  // The offsets 0, 1, 2 make two sequences of one row each, matching the two stacked entries.
  b.AddOp("lod_reset")
      .Input("X", {"stacked"})
      .Output("Out", {"reset"})
      .SetInts("target_lod", {0, 1, 2});
  // A mask of 1 picks the second input, read.
  b.AddOp("select_input")
      .Input("X", {"x", "read"})
      .Input("Mask", {"mask"})
      .Output("Out", {"chosen"});
  int col = 0;
  for (const char* v : {"read", "copied", "stacked", "index", "reset", "chosen"}) {
    b.AddFetch(v, col++);
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The number of passes comes from the fed n; the argument n only sets the last lod_reset offset,
// so callers should give both the same value. For x = [1, 2] and n = 3 the array holds [2, 3], [3,
// 4] and [4, 5]: stacking gives shape {3, 2}, concatenation a length of 6.
std::string ArrayLoopModel(bool use_stack, int64_t n) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "acc", "val", "last", "out", "reset"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  }
  for (const char* v : {"n", "i", "len"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  b.AddTensorVar("index", mw::var_type::kFP32, {-1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddTensorVar("empty", mw::var_type::kBool, {1});
  b.AddVar("arr", mw::var_type::kLoDTensorArray);
  b.AddFeed("x", 0);
  b.AddFeed("n", 1);
  b.AddOp("fill_constant")
      .Output("Out", {"i"})
      .SetInt("dtype", 3)
      .SetInts("shape", {1})
      .SetFloat("value", 0.f)
      .SetBool("force_cpu", false);
  b.AddOp("assign").Input("X", {"x"}).Output("Out", {"acc"});
  AddInt64Compare(b, "less_than", "i", "n", "cond");
  // Written out instead of using AddWhile because the lists differ: arr is filled in the body and
  // read after the loop, so it is named as an output.
  b.AddOp("while")
      .Input("Condition", {"cond"})
      .Input("X", {"acc", "i"})
      .Output("Out", {"acc", "i", "arr"})
      .SetBlock("sub_block", 1);
  b.AddOp("lod_array_length").Input("X", {"arr"}).Output("Out", {"len"});
  b.AddOp("tensor_array_to_tensor")
      .Input("X", {"arr"})
      .Output("Out", {"out"})
      .Output("OutIndex", {"index"})
      .SetInt("axis", 0)
      .SetBool("use_stack", use_stack);
  b.AddOp("is_empty").Input("X", {"out"}).Output("Out", {"empty"});
  b.AddOp("lod_reset")
      .Input("X", {"out"})
      .Output("Out", {"reset"})
      .SetInts("target_lod", {0, 1, static_cast<int32_t>(n)});
  int col = 0;
  for (const char* v : {"out", "index", "len", "empty", "reset", "last"}) b.AddFetch(v, col++);

  mw::BlockDef& body = prog.AddBlock(0);
  AddScale(body, "acc", "val", 1.f, 1.f);
  // The write comes before the read of the same slot, and both come before i is incremented, since
  // i is their index.
  body.AddOp("write_to_array").Input("X", {"val"}).Input("I", {"i"}).Output("Out", {"arr"});
  body.AddOp("read_from_array").Input("X", {"arr"}).Input("I", {"i"}).Output("Out", {"last"});
  body.AddOp("assign").Input("X", {"val"}).Output("Out", {"acc"});
  AddIncrement(body, "i", "i", 1.f);
  AddInt64Compare(body, "less_than", "i", "n", "cond");
  return Bytes(prog);
}

// cond = a < b; not = !cond; mask = int32(cond);
// if (cond) y1 = 2 x; if (not) y0 = -x; y = select({y0, y1}, mask)
std::string BranchMergeModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"x", "a", "b", "y0", "y1", "y"})
    b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddTensorVar("not", mw::var_type::kBool, {1});
  b.AddTensorVar("mask", mw::var_type::kInt32, {1});
  b.AddFeed("x", 0);
  b.AddFeed("a", 1);
  b.AddFeed("b", 2);
  // The operands are floats, so this row doesn't use AddInt64Compare, which names the int64
  // kernel.
  b.AddOp("less_than")
      .Input("X", {"a"})
      .Input("Y", {"b"})
      .Output("Out", {"cond"})
      .SetInt("axis", -1)
      .SetBool("force_cpu", false);
  b.AddOp("logical_not").Input("X", {"cond"}).Output("Out", {"not"});
  // True becomes 1 and false 0, which select_input uses as an index.
  b.AddOp("cast")
      .Input("X", {"cond"})
      .Output("Out", {"mask"})
      .SetInt("in_dtype", 0)
      .SetInt("out_dtype", 2);
  // The position in this list fixes the sub-block: entry 0 runs block 1, which writes y1, and
  // entry 1 runs block 2, which writes y0. The order must match the two AddBlock calls at the end.
  const std::vector<std::pair<std::string, std::string>> branches = {{"cond", "y1"}, {"not", "y0"}};
  for (size_t k = 0; k < branches.size(); ++k) {
    b.AddOp("conditional_block")
        .Input("Cond", {branches[k].first})
        .Output("Out", {branches[k].second})
        .SetBool("is_scalar_condition", true)
        .SetBlock("sub_block", static_cast<int32_t>(k + 1));
  }
  // y0 comes first so that mask 1, a true cond, picks y1. For x = 3, a = 1 and b = 2 gives y = 6,
  // while a = 2 and b = 1 gives y = -3.
  b.AddOp("select_input").Input("X", {"y0", "y1"}).Input("Mask", {"mask"}).Output("Out", {"y"});
  b.AddFetch("y", 0);
  AddScale(prog.AddBlock(0), "x", "y1", 2.f, 0.f);
  AddScale(prog.AddBlock(0), "x", "y0", -1.f, 0.f);
  return Bytes(prog);
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik

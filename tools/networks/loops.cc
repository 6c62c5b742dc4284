#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace networks {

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

mw::OpDef& AddWhile(mw::BlockDef& b, const std::string& cond, int32_t block) {
  return b.AddOp("while")
      .Input("Condition", {cond})
      .Input("X", {"acc"})
      .Output("Out", {"acc"})
      .SetBlock("sub_block", block);
}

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
  AddIncrement(b, "i0", "i", 0.f);
  AddIncrement(b, "acc0", "acc", 0.f);
  AddInt64Compare(b, "less_than", "i", "n", "cond");
  AddWhile(b, "cond", 1);
  b.AddFetch("acc", 0);
  b.AddFetch("i", 1);
  mw::BlockDef& body = prog.AddBlock(0);
  AddIncrement(body, "acc", "acc", 1.f);
  AddIncrement(body, "i", "i", 1.f);
  AddInt64Compare(body, "less_than", "i", "n", "cond");
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik

// One operator outside a program: its description is built with the model
// writer, its scope holds tensors of given dims, LoD and values, and the
// harness attaches the operator from the registry, runs CheckShape (keeping
// the lines it logs), infers shapes and hands out the parameter copy a
// kernel received.
//
// Step by step:
//
//   OpHarness h(MakeOp("softmax").Input("X", {"x"}).Output("Out", {"y"}).SetInt("axis", -1));
//   h.AddTensor({"x", {2, 5}, {{0, 1, 2}}});       // name, dims, LoD (values...)
//   h.AddTensor({"y", {}});
//   h.Attach();                                    // fatal texts surface here
//   ASSERT_TRUE(h.CheckShape()) << h.check_lines()[0];
//   h.InferShape();                                // through the shape cache
//   EXPECT_EQ(h.dims("y"), DDim({2, 5}));
//   EXPECT_EQ(h.KernelParam<operators::SoftmaxParam>().axis, -1);
//
// As a table, one row per case, each expecting output shapes, or the soft
// lines of a failing CheckShape, or the text of a fatal check (a table with
// fatal rows belongs in a suite whose name ends in DeathTest):
//
//   const std::vector<OpCase> cases = {
//       {"2-D", op, {{"x", {2, 5}}, {"y", {}}}, {{"y", {2, 5}}}},
//       {"unbound", op_without_x, {{"y", {}}}, {}, {"param_.x test error!"}},
//       {"bad axis", op_axis_9, {{"x", {2, 5}}, {"y", {}}}, {}, {},
//        "Check failed: axis < rank"},
//   };
//   for (const OpCase& c : cases) ExpectOpCase(c);
//
// Fatal texts are matched literally (no regular expression) and may be a
// part of the line.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/dim.h"
#include "core/kernel.h"
#include "core/op_zent.h"
#include "core/scope.h"
#include "core/tensor.h"
#include "model_parser/flatbuffers/program_desc.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace test {

namespace mw = model_writer;

// A new operator description of the type, to be filled by chaining.
mw::OpDef MakeOp(const std::string& type);

// A tensor variable of the scope. Values are written in `precision`
// (float, double, int8, int16, int32, int64, uint8, bool) and then must
// number the product of the dims; without values the tensor has dims, LoD
// and precision but no storage.
struct TensorSpec {
  std::string name;
  std::vector<int64_t> dims;
  LoD lod = {};
  std::vector<double> values = {};
  PrecisionType precision = PrecisionType::kFloat;
};

// The dims and LoD a tensor must have.
struct ShapeSpec {
  std::string name;
  std::vector<int64_t> dims;
  LoD lod = {};
};

class OpHarness {
 public:
  explicit OpHarness(const mw::OpDef& op);
  ~OpHarness();
  OpHarness(const OpHarness&) = delete;
  OpHarness& operator=(const OpHarness&) = delete;

  // Scope contents; call before Attach.
  TensorZent* AddTensor(const TensorSpec& spec);
  // A variable holding a tensor array, one entry per spec (their names
  // are not used).
  TensorArray* AddTensorArray(const std::string& name, const std::vector<TensorSpec>& entries = {});
  // A variable holding nothing.
  Variable* AddVar(const std::string& name);

  // A block after block 0 of the description, for the sub-blocks that
  // "while", "conditional_block" and "subgraph" name; call before Attach.
  // Block i (from 1) has idx i and parent 0 unless `parent_idx` says.
  mw::BlockDef& AddSubBlock(std::optional<int32_t> parent_idx = 0);
  // Those operators receive the description before attaching, as the
  // runtime program gives it; this withholds it.
  void WithholdProgramDesc() { hand_program_desc_ = false; }
  // The description of the last Attach (shared, as the runtime's is).
  std::shared_ptr<const fbs::ProgramDescView> program_desc() const { return program_; }

  // Builds the description, creates the operator of its type from the
  // registry and attaches it to the scope; returns AttachImpl's result.
  bool Attach();
  // CheckShape; the lines it logs are kept (replacing earlier ones).
  bool CheckShape();
  // Texts of the lines CheckShape logged, without prefix and newline.
  const std::vector<std::string>& check_lines() const { return check_lines_; }
  // The same lines in full, with their "[I ... file CheckShape:line] " prefix.
  const std::vector<std::string>& check_log() const { return check_log_; }
  // InferShapeCached, as the runtime program calls it before every launch.
  void InferShape();

  // The parameter record a kernel received from BindParamToKernel. The
  // recording kernel is created by the first call; fatal (as in the
  // library) when the operator copied another record type.
  template <typename P>
  const P& KernelParam() {
    return RecordingKernel()->Param<P>();
  }
  // The holder of that copy, for the tests of the copy itself.
  const Any& KernelParamHolder() { return RecordingKernel()->param(); }

  OpZent* op() const { return op_.get(); }
  Scope* scope() { return &scope_; }
  // The scope's tensor of that name; fatal when there is none.
  TensorZent* tensor(const std::string& name) const;
  const DDim& dims(const std::string& name) const { return tensor(name)->dims(); }
  const LoD& lod(const std::string& name) const { return tensor(name)->lod(); }

 private:
  KernelBase* RecordingKernel();

  mw::OpDef op_def_;
  Scope scope_;
  std::deque<mw::BlockDef> sub_blocks_;
  bool hand_program_desc_ = true;
  std::shared_ptr<const fbs::ProgramDescView> program_;
  std::shared_ptr<OpZent> op_;
  std::unique_ptr<KernelBase> kernel_;
  std::vector<std::string> check_lines_;
  std::vector<std::string> check_log_;
};

// One row of an operator's table.
struct OpCase {
  std::string label;
  mw::OpDef op;
  std::vector<TensorSpec> tensors;
  // CheckShape passes and InferShape gives these dims and LoDs.
  std::vector<ShapeSpec> outputs = {};
  // Not empty: CheckShape fails and logs exactly these lines.
  std::vector<std::string> soft_lines = {};
  // Not empty: attaching, checking or inferring ends on this fatal text.
  std::string fatal = {};
};

// Attach, CheckShape and, when that passes, InferShape of a case.
void RunOpCase(const OpCase& c);
// Runs the case and checks what its row expects.
void ExpectOpCase(const OpCase& c);
// `text` escaped for a death-test pattern, so that it matches literally.
std::string LiteralPattern(const std::string& text);

}  // namespace test
}  // namespace zent
}  // namespace morvik

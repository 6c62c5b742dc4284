// The light predictor end to end: models built with the tooling, loaded
// from a file and from a buffer, inputs and outputs by column, repeated
// runs, memory release, tensor arrays and the fatal cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "core/device_info.h"
#include "core/kernel_registry.h"
#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "tests/runtime/test_ops.h"
#include "tests/support/log_recorder.h"
#include "tests/support/temp_tree.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using namespace test::places;  // NOLINT

// "dz_combine": Sum = A + B * W (W repeats along the rows), Diff = A - B.
struct CombineParam : operators::ParamBase {
  // These pointers do not own anything: AttachImpl binds them to tensors of the scope, which must
  // outlive the operator and its kernel.
  const TensorZent* a{nullptr};
  const TensorZent* b{nullptr};
  const TensorZent* w{nullptr};
  TensorZent* sum{nullptr};
  TensorZent* diff{nullptr};
};

// AttachImpl fills param_ from the operator description, BindParamToKernel hands it to the kernel,
// and the shape methods work through the same pointers. The numbers are computed in CombineKernel.
class CombineOp : public OpZent {
 public:
  explicit CombineOp(const std::string& type) : OpZent(type) {}
  // Compares A with B alone. W may have another length, because the kernel wraps its index over
  // it, but it needs at least one element for that.
  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.a);
    CHECK_OR_FALSE(param_.b);
    CHECK_EQ_OR_FALSE(param_.a->dims(), param_.b->dims());
    return true;
  }
  // Both outputs take the dims A has at the time of the call, which is what lets one predictor
  // take a different number of rows on each run.
  bool InferShapeImpl() const override {
    param_.sum->Resize(param_.a->dims());
    param_.diff->Resize(param_.a->dims());
    return true;
  }
  std::string OpDebugName() const override { return "dz_combine"; }
  // The kernel receives its own copy of the struct, but the pointers in it lead to the same
  // tensors. New shapes and data therefore reach the kernel without binding again.
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  // Declaring this overload would hide the others of the base class, so the using declaration
  // above brings them back into view.
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    param_.a = operators::BindInput(op_desc, scope, "A", operators::kVarLabel);
    param_.b = operators::BindInput(op_desc, scope, "B", operators::kVarLabel);
    param_.w = operators::BindInput(op_desc, scope, "W", operators::kVarLabel);
    param_.sum = operators::BindOutput(op_desc, scope, "Sum", operators::kVarLabel);
    param_.diff = operators::BindOutput(op_desc, scope, "Diff", operators::kVarLabel);
    return true;
  }

 private:
  CombineParam param_;
};

class CombineKernel : public KernelZent<kHost, kFloat, kNCHW> {
 public:
  void Run() override {
    const CombineParam& p = Param<CombineParam>();
    const int64_t n = p.a->numel();
    const int64_t wn = p.w->numel();
    const float* a = p.a->data<float>();
    const float* b = p.b->data<float>();
    const float* w = p.w->data<float>();
    // Fetched anew on every run, after the outputs have been resized. This is also how the outputs
    // get memory again once TryShrinkMemory has released it.
    float* sum = p.sum->mutable_data<float>();
    float* diff = p.diff->mutable_data<float>();
    for (int64_t i = 0; i < n; ++i) {
      // With four weights and two rows of four, element 5 uses w[5 % 4] = w[1].
      sum[i] = a[i] + b[i] * w[i % wn];
      diff[i] = a[i] - b[i];
    }
  }
};

// "dz_view": Out views the memory of X, as an in-place reshape of a
// constant does.
struct ViewParam : operators::ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* out{nullptr};
};

// Sets only the dims of Out; the memory comes from ViewKernel, which makes Out and X use one
// buffer. In the programs here X is the persistable weight, so a release that goes through the
// view must not take the weight with it.
class ViewOp : public OpZent {
 public:
  explicit ViewOp(const std::string& type) : OpZent(type) {}
  bool InferShapeImpl() const override {
    param_.out->Resize(param_.x->dims());
    return true;
  }
  std::string OpDebugName() const override { return "dz_view"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    param_.x = operators::BindInput(op_desc, scope, "X", operators::kVarLabel);
    param_.out = operators::BindOutput(op_desc, scope, "Out", operators::kVarLabel);
    return true;
  }

 private:
  ViewParam param_;
};

class ViewKernel : public KernelZent<kHost, kFloat, kNCHW> {
 public:
  void Run() override {
    const ViewParam& p = Param<ViewParam>();
    // No data is copied. The sharing is set up again on each run, so the view comes back after its
    // memory has been released.
    p.out->ShareBufferWith(*p.x);
  }
};

// "dz_push": appends one tensor to the array "Out" on every run.
struct PushParam : operators::ParamBase {
  TensorArray* array{nullptr};
};

// Has neither inputs nor a shape step: PushKernel sizes the element it adds. Nothing here removes
// elements, so the array grows by one per run unless the predictor empties it.
class PushOp : public OpZent {
 public:
  explicit PushOp(const std::string& type) : OpZent(type) {}
  std::string OpDebugName() const override { return "dz_push"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    // "Out" is a tensor array and not a tensor, so the variable itself is bound and then asked for
    // its TensorArray, where the other operators use BindOutput.
    param_.array = operators::BindVariable(op_desc, scope, operators::ArgSide::kOutput, "Out",
                                           operators::kVarLabel)
                       ->GetMutable<TensorArray>();
    return true;
  }

 private:
  PushParam param_;
};

class PushKernel : public KernelZent<kHost, kFloat, kNCHW> {
 public:
  void Run() override {
    TensorArray* array = Param<PushParam>().array;
    array->emplace_back();
    // The new element has no shape yet, so it is sized before its memory is asked for.
    array->back().Resize({1});
    array->back().mutable_data<float>()[0] = 1.f;
  }
};

MORVIK_REGISTER_OPERATORS(dizir_predictor_test_ops) {
  RegisterOperator<CombineOp>("dz_combine");
  RegisterOperator<ViewOp>("dz_view");
  RegisterOperator<PushOp>("dz_push");
}
MORVIK_REGISTER_KERNELS(dizir_predictor_test_kernels) {
  RegisterKernel<CombineKernel>("dz_combine", kHost, kFloat, kNCHW, "def");
  RegisterKernel<ViewKernel>("dz_view", kHost, kFloat, kNCHW, "def");
  RegisterKernel<PushKernel>("dz_push", kHost, kFloat, kNCHW, "def");
}

// Saved as the parameter "w" with the literal dims {4}, and indexed with i % 4 in RunAndCheck, so
// its length has to stay 4. The values all differ, so a wrong index shows in the sums.
const std::vector<float> kWeight = {1.f, -2.f, 0.5f, 3.f};

// feed a (col 1), feed b (col 0), w -> view -> wv, combine, fetch diff
// (col 1), fetch sum (col 0): the block lists every column in reverse.
mw::ProgramBuilder CombineProgram(std::vector<int32_t> feed_cols = {1, 0},
                                  std::vector<int32_t> fetch_cols = {1, 0}) {
  // feed_cols holds the column of "a" and then of "b", fetch_cols that of "diff" and then of
  // "sum". Both are indexed at 0 and 1, so each needs two entries. The fatal cases pass bad
  // columns through them.
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("a", mw::var_type::kFP32, {-1, 4});
  b.AddTensorVar("b", mw::var_type::kFP32, {-1, 4});
  // The final argument marks the weight persistable, which "wv" below is not. This is why "w"
  // lives in the root scope and its view in the exec scope.
  b.AddTensorVar("w", mw::var_type::kFP32, {4}, true);
  b.AddTensorVar("wv", mw::var_type::kFP32, {4});
  b.AddTensorVar("sum", mw::var_type::kFP32, {-1, 4});
  b.AddTensorVar("diff", mw::var_type::kFP32, {-1, 4});
  // No operator touches this variable. It is declared int64 to show that a variable's precision
  // comes from its description and is not float by default.
  b.AddTensorVar("steps", mw::var_type::kInt64, {1});
  b.AddFeed("a", feed_cols[0]);
  b.AddFeed("b", feed_cols[1]);
  b.AddOp("dz_view").Input("X", {"w"}).Output("Out", {"wv"});
  b.AddOp("dz_combine")
      .Input("A", {"a"})
      .Input("B", {"b"})
      .Input("W", {"wv"})
      .Output("Sum", {"sum"})
      .Output("Diff", {"diff"});
  b.AddFetch("diff", fetch_cols[0]);
  b.AddFetch("sum", fetch_cols[1]);
  return prog;
}

// Stores "w" for every program, including PushProgram, which neither declares nor reads it.
std::string ModelBytes(const mw::ProgramBuilder& prog, uint16_t meta_version = 2) {
  mw::ContainerWriter writer(meta_version);
  writer.set_program(prog).AddParam(mw::MakeParam("w", {4}, kWeight));
  return writer.ToBytes();
}

// Resize comes first because the memory asked for next is sized by the dims. The values count up
// from `base` in row order, so no two elements are equal.
void WriteInput(TensorZent* t, int64_t rows, float base) {
  t->Resize({rows, 4});
  float* data = t->mutable_data<float>();
  for (int64_t i = 0; i < rows * 4; ++i) data[i] = base + static_cast<float>(i);
}

// Writes a (input 1) and b (input 0) for a run and checks sum (output 0)
// and diff (output 1) against the closed form; returns sum's values.
std::vector<float> RunAndCheck(DizirPredictor* predictor, int64_t rows, float base) {
  // With base 1, "a" holds 1 + i and "b" holds -2 + i. Element 1 is then a = 2, b = -1, weight -2,
  // so sum is 2 + (-1 * -2) = 4 and diff is 3. Element 5, in the second row, is a = 6, b = 3 and
  // again weight -2, so sum is 0.
  WriteInput(predictor->GetInput(1), rows, base);
  WriteInput(predictor->GetInput(0), rows, -2.f * base);
  predictor->Run();
  const TensorZent* sum = predictor->GetOutput(0);
  const TensorZent* diff = predictor->GetOutput(1);
  EXPECT_EQ(sum->dims(), DDim({rows, 4}));
  EXPECT_EQ(diff->dims(), DDim({rows, 4}));
  std::vector<float> values;
  for (int64_t i = 0; i < rows * 4; ++i) {
    const float a = base + static_cast<float>(i);
    const float b = -2.f * base + static_cast<float>(i);
    // Exact equality is sound for the bases used here: all terms are small multiples of a quarter,
    // which floats hold without rounding.
    EXPECT_EQ(sum->data<float>()[i], a + b * kWeight[i % 4]) << i;
    EXPECT_EQ(diff->data<float>()[i], a - b) << i;
    values.push_back(sum->data<float>()[i]);
  }
  return values;
}

// The ASSERT lines leave this helper before a missing or unallocated tensor is read, but they do
// not end the calling test.
void ExpectWeightIntact(const DizirPredictor& predictor) {
  const TensorZent* w = predictor.scope()->FindTensor("w");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsInitialized());
  EXPECT_TRUE(w->persistable());
  for (size_t i = 0; i < kWeight.size(); ++i) EXPECT_EQ(w->data<float>()[i], kWeight[i]);
}

// Inputs and outputs are ordered by the "col" attribute and not by their place in the block. "a"
// is fed first but has column 1, so it is input 1, and "sum" is fetched last but has column 0, so
// it is output 0.
TEST(DizirPredictor, RunsFromFileAndBufferWithInputsAndOutputsByColumn) {
  test::TempTree tree;
  const std::string bytes = ModelBytes(CombineProgram());
  tree.Write("model.nb", bytes);
  for (bool from_memory : {false, true}) {
    SCOPED_TRACE(from_memory ? "buffer" : "file");
    // The first argument is the model itself when from_memory is true and a path otherwise.
    // Everything after it is the same for both ways of loading.
    DizirPredictor predictor(from_memory ? bytes : tree.root() + "/model.nb", from_memory);
    EXPECT_EQ(predictor.GetInputNames(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(predictor.GetOutputNames(), (std::vector<std::string>{"sum", "diff"}));
    EXPECT_EQ(predictor.GetInputPrecisions(), (std::vector<PrecisionType>{kFloat, kFloat}));
    EXPECT_EQ(predictor.GetInputByName("a"), predictor.GetInput(1));
    EXPECT_EQ(predictor.GetOutputByName("diff"), predictor.GetOutput(1));
    EXPECT_EQ(predictor.GetTensor("sum"), predictor.GetOutput(0));

    // Changing inputs between runs.
    RunAndCheck(&predictor, 2, 1.f);
    // Going from 2 rows to 3 and then to 1 makes the tensors grow and shrink while the predictor
    // stays the same.
    RunAndCheck(&predictor, 3, 0.25f);
    // Kept to compare with the run after the release, which must give the same sums from freshly
    // allocated memory.
    const std::vector<float> before = RunAndCheck(&predictor, 1, 5.f);
    ExpectWeightIntact(predictor);

    // The released memory: outputs and the view of the weight have none to
    // keep; the weight itself survives although "wv" shares its buffer.
    EXPECT_TRUE(predictor.TryShrinkMemory());
    EXPECT_FALSE(predictor.GetOutput(0)->IsInitialized());
    EXPECT_FALSE(predictor.GetInput(0)->IsInitialized());
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({1, 4})) << "dims stay";
    ExpectWeightIntact(predictor);
    // Works again without a rebuild: WriteInput allocates the inputs, ViewKernel shares the
    // weight's buffer anew and CombineKernel allocates the outputs.
    EXPECT_EQ(RunAndCheck(&predictor, 1, 5.f), before);
    ExpectWeightIntact(predictor);
  }
}

// Nothing is run here, so the scopes and the precisions checked are what construction alone leaves
// behind. FindLocalVar is used because it does not go on to the parent: "w" is not found from the
// exec scope although the root has it.
TEST(DizirPredictor, ScopesHoldParametersAtTheRootAndTemporariesInTheExecScope) {
  DizirPredictor predictor(ModelBytes(CombineProgram()), true);
  Scope* root = predictor.scope();
  Scope* exec = predictor.exec_scope();
  ASSERT_NE(exec, nullptr);
  EXPECT_EQ(exec->parent(), root);
  for (const char* name : {"feed", "fetch"}) {
    ASSERT_NE(root->FindLocalVar(name), nullptr) << name;
    EXPECT_TRUE(root->FindLocalVar(name)->IsType<TensorArray>()) << name;
  }
  EXPECT_NE(root->FindLocalVar("w"), nullptr);
  EXPECT_EQ(exec->FindLocalVar("w"), nullptr);
  for (const char* name : {"a", "b", "wv", "sum", "diff"}) {
    EXPECT_EQ(root->FindLocalVar(name), nullptr) << name;
    ASSERT_NE(exec->FindLocalVar(name), nullptr) << name;
    EXPECT_EQ(exec->FindLocalVar(name)->Get<TensorZent>().precision(), kFloat) << name;
  }
  EXPECT_EQ(exec->FindLocalVar("steps")->Get<TensorZent>().precision(), PrecisionType::kInt64);
  // Two feeds, the view, the combine and two fetches make six, so feed and fetch operators count
  // as instructions too.
  ASSERT_EQ(predictor.program()->instructions().size(), 6u);
}

TEST(DizirPredictor, ByNameLookupsOfUnknownNamesListTheNamesThereAre) {
  DizirPredictor predictor(ModelBytes(CombineProgram()), true);
  // Created after the predictor, so messages from loading the model are not among its records.
  test::LogRecorder log;
  EXPECT_EQ(predictor.GetInputByName("nope"), nullptr);
  EXPECT_EQ(predictor.GetOutputByName("none"), nullptr);
  std::vector<std::string> texts;
  // Drops everything through the first "] ", the part in front of the message proper. The names
  // that follow are listed in column order, "b" before "a".
  for (const auto& r : log.records) texts.push_back(r.text.substr(r.text.find("] ") + 2));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Model do not have input named with: [nope], model's inputs include:\n",
                       "[b]\n", "[a]\n",
                       "Model do not have output named with: [none], model's outputs include:\n",
                       "[sum]\n", "[diff]\n"}));
}

// Only the precision of input 0 matters, so its elements are not written and the output is tested
// for having memory, not for its values.
TEST(DizirPredictor, InputOfAnotherPrecisionWarnsAndStillRuns) {
  DizirPredictor predictor(ModelBytes(CombineProgram()), true);
  WriteInput(predictor.GetInput(1), 1, 0.f);
  TensorZent* b = predictor.GetInput(0);
  b->Resize({1, 4});
  // Asking for int64 memory is what gives the tensor the other precision. Input 1 was written as
  // float and must not be reported.
  b->mutable_data<int64_t>();
  test::LogRecorder log;
  predictor.Run();
  const std::string warning = " Error input tensor precision type. Input index (0) Tensor name (b) "
                              "Require precision type (" + PrecisionToStr(kFloat) +
                              ") Input precision type (" + PrecisionToStr(PrecisionType::kInt64) +
                              ").";
  EXPECT_TRUE(log.Contains(warning));
  EXPECT_EQ(log.PriorityOf(warning), 5) << "a warning";
  EXPECT_EQ(log.Count("Error input tensor precision type"), 1) << "input 1 is float";
  EXPECT_TRUE(predictor.GetOutput(0)->IsInitialized());
}

// feed x -> dz_push -> arr; with an operator of type "lod_array_length"
// the arrays are emptied after every run.
mw::ProgramBuilder PushProgram(bool with_array_length) {
  // "x" is fed and fetched without any operator reading it; it gives the program an input and an
  // output around the push.
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1});
  b.AddVar("arr", 8);
  b.AddFeed("x", 0);
  b.AddOp("dz_push").Output("Out", {"arr"});
  if (with_array_length) {
    // The operator has no arguments. Its kernel type repeats the alias, precision and layout the
    // test registers, so both places change together.
    b.AddOp("lod_array_length").KernelType("dz_test", kHost, PrecisionType::kFP16,
                                           DataLayoutType::kNHWC);
  }
  b.AddFetch("x", 0);
  return prog;
}

TEST(DizirPredictor, TensorArraysAreEmptiedAfterRunsOfArrayPrograms) {
  test::TestOpConfig passive;
  // The operator in PushProgram names no inputs or outputs, so there is nothing for the test
  // operator to bind.
  passive.binds = false;
  test::ScopedOpType array_length("lod_array_length", passive);
  test::RegisterAffineKernel<kHost, PrecisionType::kFP16, DataLayoutType::kNHWC>(
      "lod_array_length", "dz_test");
  for (bool with_array_length : {false, true}) {
    SCOPED_TRACE(with_array_length ? "lod_array_length" : "plain");
    DizirPredictor predictor(ModelBytes(PushProgram(with_array_length)), true);
    // Puts one element into the feed list by hand, so that emptying it by mistake would show as
    // size 0 at the end.
    predictor.scope()->FindVar("feed")->GetMutable<TensorArray>()->emplace_back();
    predictor.GetInput(0)->Resize({1});
    predictor.GetInput(0)->mutable_data<float>()[0] = 3.f;
    predictor.Run();
    predictor.Run();
    const TensorArray& arr = predictor.exec_scope()->FindVar("arr")->Get<TensorArray>();
    // Each run pushes one element. The plain program keeps both, 2 after two runs, while the other
    // one is emptied after each run and ends at 0.
    EXPECT_EQ(arr.size(), with_array_length ? 0u : 2u);
    EXPECT_EQ(predictor.scope()->FindVar("feed")->Get<TensorArray>().size(), 1u)
        << "the feed list is left alone";
  }
}

TEST(DizirPredictor, ShrinkReleasesTensorArraysAndTheWorkspace) {
  DizirPredictor predictor(ModelBytes(PushProgram(false)), true);
  predictor.GetInput(0)->Resize({1});
  predictor.GetInput(0)->mutable_data<float>()[0] = 3.f;
  // The run is needed to put an element with memory into "arr"; before it the array is empty and
  // there would be nothing to release.
  predictor.Run();
  // The workspace is reached through a static function and not through the predictor. None of this
  // program's kernels use it, so the test gives it 64 bytes itself to have something to release.
  DeviceInfo::workspace()->Resize({64});
  DeviceInfo::workspace()->mutable_data<int8_t>();
  const TensorArray& arr = predictor.exec_scope()->FindVar("arr")->Get<TensorArray>();
  ASSERT_EQ(arr.size(), 1u);
  ASSERT_TRUE(arr[0].IsInitialized());
  EXPECT_TRUE(predictor.TryShrinkMemory());
  // The same reference is read before and after the release: the element is still in the array and
  // only its memory is gone.
  EXPECT_FALSE(arr[0].IsInitialized());
  EXPECT_FALSE(DeviceInfo::workspace()->IsInitialized());
  EXPECT_EQ(DeviceInfo::workspace()->offset(), 0u);
}

TEST(DizirPredictorDeathTest, OffsetsAndNamesOutOfRange) {
  DizirPredictor predictor(ModelBytes(CombineProgram()), true);
  // Offset 2 is the first one out of range for two inputs, so this would catch a check that
  // allowed offset == size. The expected texts are regular expressions, hence the escaped brackets
  // and dots.
  EXPECT_DEATH(predictor.GetInput(2),
               "Check failed: input_names_.size\\(\\) > offset: The network has 2 inputs, the "
               "offset should be less than this\\.");
  EXPECT_DEATH(predictor.GetOutput(2),
               "Check failed: output_names_.size\\(\\) > offset: The network has 2 outputs, the "
               "offset should be less than this\\.");
  EXPECT_DEATH(predictor.GetTensor("nope"),
               "Check failed: var: no fatch variable nope in exec_scope");
  EXPECT_DEATH(predictor.BuildRuntimeProgram(nullptr, false), "Check failed: program_desc: ");
  // A description that exists but has no blocks must be refused as well, separately from the null
  // one above.
  EXPECT_DEATH(predictor.BuildRuntimeProgram(std::make_shared<fbs::ProgramDescView>(), false),
               "Check failed: block_size: ");
  EXPECT_DEATH(DizirPredictor("", "", "", true, ZentModelType::kContainer),
               "Unknown model type");
}

// Each row spoils one side and keeps the other valid, so the message can come from that side
// alone. With two operators the valid columns are 0 and 1. The rows try the first value above, one
// below, a repeated 1, and the same faults for fetch.
TEST(DizirPredictorDeathTest, FeedAndFetchColumnsMustBeZeroToCountMinusOne) {
  struct Case {
    std::vector<int32_t> feed_cols, fetch_cols;
    std::string fatal;
  };
  const std::vector<Case> cases = {
      {{0, 2}, {0, 1}, "the \"col\" 2 of a feed operator is outside \\[0, 2\\)"},
      {{-1, 0}, {0, 1}, "the \"col\" -1 of a feed operator is outside \\[0, 2\\)"},
      {{1, 1}, {0, 1}, "two feed operators have the \"col\" 1"},
      {{0, 1}, {5, 0}, "the \"col\" 5 of a fetch operator is outside \\[0, 2\\)"},
      {{0, 1}, {0, 0}, "two fetch operators have the \"col\" 0"},
  };
  for (const Case& c : cases) {
    // Built outside the death statement, so only the predictor's construction can produce the
    // expected failure.
    const std::string bytes = ModelBytes(CombineProgram(c.feed_cols, c.fetch_cols));
    EXPECT_DEATH(DizirPredictor(bytes, true), c.fatal);
  }
}

TEST(DizirPredictorDeathTest, VariableDataTypeWithoutPrecision) {
  mw::ProgramBuilder prog = CombineProgram();
  // No operator refers to "odd", so the failure shows that declared variables are translated to a
  // precision even when they are unused.
  prog.block(0).AddTensorVar("odd", 6, {1});
  EXPECT_DEATH(DizirPredictor(ModelBytes(prog), true), "Illegal flatbuffer VarType: 6");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

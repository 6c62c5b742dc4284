// Test-only operators and kernels, registered at run time under test-only
// names, and helpers to build programs for them.
//
// TestOp binds input "X" and output "Out" (and the optional float attributes
// "scale" and "bias"), infers Out's dims and LoD from X's and counts its calls;
// its CheckShape may refuse one rank of X.
// AffineKernel computes Out = X * scale + bias; every kernel records its
// launches in the event log.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel.h"
#include "core/kernel_registry.h"
#include "core/op_registry.h"
#include "core/op_zent.h"
#include "core/program.h"
#include "core/scope.h"
#include "operators/params/param_base.h"
#include "tests/model/model_fixtures.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace test {

namespace mw = model_writer;

// Short names of the places the tests register at.
namespace places {
constexpr TargetType kHost = TargetType::kHost;
constexpr TargetType kARM = TargetType::kARM;
constexpr PrecisionType kFloat = PrecisionType::kFloat;
constexpr PrecisionType kInt8 = PrecisionType::kInt8;
constexpr PrecisionType kAnyP = PrecisionType::kAny;
constexpr DataLayoutType kNCHW = DataLayoutType::kNCHW;
constexpr DataLayoutType kAnyL = DataLayoutType::kAny;
}  // namespace places

struct TestParam : operators::ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* out{nullptr};
  float scale{1.f};
  float bias{0.f};
  // Control flow: the description handed over before attaching, the
  // attach scope and the attribute "sub_block".
  std::shared_ptr<const fbs::ProgramDescView> program_desc;
  Scope* scope{nullptr};
  int32_t sub_block{-1};
};

// What a test operator type does, and what happened to it.
struct TestOpConfig {
  bool uses_cache = false;
  bool runs_once = false;
  bool check_result = true;
  // CheckShape refuses an X of this rank.
  int refused_rank = -1;
  // Bind X and Out (otherwise the operator binds nothing).
  bool binds = true;
};
struct TestOpCounts {
  int attach = 0;
  int check = 0;
  int infer = 0;
  // Whether the program description had arrived when Attach ran.
  bool desc_before_attach = false;
};

inline std::map<std::string, TestOpConfig>& TestOpConfigs() {
  static std::map<std::string, TestOpConfig> configs;
  return configs;
}
inline std::map<std::string, TestOpCounts>& TestOpCountsByType() {
  static std::map<std::string, TestOpCounts> counts;
  return counts;
}
inline TestOpCounts& CountsOf(const std::string& type) { return TestOpCountsByType()[type]; }

// Kernel events, "op_type/alias:prepare|reinit|run".
inline std::vector<std::string>& KernelEvents() {
  static std::vector<std::string> events;
  return events;
}

class TestOp : public OpZent {
 public:
  explicit TestOp(const std::string& type) : OpZent(type), config_(TestOpConfigs()[type]) {}

  bool CheckShape() const override {
    ++CountsOf(op_type_).check;
    if (param_.x != nullptr && static_cast<int>(param_.x->dims().size()) == config_.refused_rank) {
      return false;
    }
    return config_.check_result;
  }
  bool InferShapeImpl() const override {
    ++CountsOf(op_type_).infer;
    if (param_.x != nullptr && param_.out != nullptr) {
      param_.out->Resize(param_.x->dims());
      param_.out->set_lod(param_.x->lod());
    }
    return true;
  }
  bool RunsOnce() const override { return config_.runs_once; }
  std::string OpDebugName() const override { return "test_op"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    TestOpCounts& counts = CountsOf(op_type_);
    ++counts.attach;
    counts.desc_before_attach = param_.program_desc != nullptr;
    param_.scope = scope;
    if (op_desc.ContainsAttr("sub_block")) param_.sub_block = op_desc.GetAttr<int32_t>("sub_block");
    if (!config_.binds) return true;
    AttachInput(op_desc, scope, "X", false, &param_.x);
    AttachOutput(op_desc, scope, "Out", false, &param_.out);
    if (op_desc.ContainsAttr("scale")) param_.scale = op_desc.GetAttr<float>("scale");
    if (op_desc.ContainsAttr("bias")) param_.bias = op_desc.GetAttr<float>("bias");
    if (config_.uses_cache) {
      watched_inputs_.push_back(param_.x);
      watched_outputs_.push_back(param_.out);
    }
    return true;
  }
  bool UsesShapeCache() const override { return config_.uses_cache; }
  void SetProgramDesc(std::shared_ptr<const fbs::ProgramDescView> program_desc) override {
    param_.program_desc = std::move(program_desc);
  }

  const TestParam& param() const { return param_; }
  const std::vector<DDim>& cached_input_dims() const { return cached_input_dims_; }
  const std::vector<DDim>& cached_output_dims() const { return cached_output_dims_; }

 private:
  TestOpConfig config_;
  TestParam param_;
};

template <TargetType T, PrecisionType P, DataLayoutType L>
class AffineKernel : public KernelZent<T, P, L> {
 public:
  void PrepareForRun() override { Record("prepare"); }
  void ReInitWhenNeeded() override { Record("reinit"); }
  void Run() override {
    Record("run");
    const TestParam& param = this->template Param<TestParam>();
    if (param.x == nullptr || param.out == nullptr) return;
    const float* x = param.x->template data<float>();
    float* out = param.out->template mutable_data<float>();
    for (int64_t i = 0; i < param.out->numel(); ++i) out[i] = x[i] * param.scale + param.bias;
  }

 private:
  void Record(const char* event) {
    KernelEvents().push_back(this->op_type() + "/" + this->alias() + ":" + event);
  }
};

// Registers a TestOp type with its configuration; counts start afresh.
inline void RegisterTestOp(const std::string& type, TestOpConfig config = {}) {
  TestOpConfigs()[type] = config;
  TestOpCountsByType()[type] = TestOpCounts();
  OpCreatorRegistry::Global().ReplaceForTest(type, MakeOpCreator<TestOp>(type));
}

template <TargetType T, PrecisionType P, DataLayoutType L>
void RegisterAffineKernel(const std::string& type, const std::string& alias) {
  RegisterKernelForTest<AffineKernel<T, P, L>>(type, T, P, L, alias, {TensorTypeOf(T, P, L)});
}

// Replaces the creator of an operator type for the life of the object and
// restores the previous one (or none) afterwards.
class ScopedOpType {
 public:
  ScopedOpType(const std::string& type, TestOpConfig config = {})
      : type_(type), saved_(OpCreatorRegistry::Global().Lookup(type)) {
    RegisterTestOp(type, config);
  }
  ~ScopedOpType() { OpCreatorRegistry::Global().ReplaceForTest(type_, saved_); }

 private:
  std::string type_;
  OpCreator saved_;
};

using ProgramPtr = std::shared_ptr<const fbs::ProgramDescView>;

inline ProgramPtr BuildProgram(const mw::ProgramBuilder& builder) {
  return test_models::ProgramView(builder.Serialize());
}

// A float tensor variable of the scope with the given dims and values.
inline TensorZent* FloatVar(Scope* scope, const std::string& name, const DDim& dims,
                            const std::vector<float>& values = {}) {
  TensorZent* t = scope->Var(name)->GetMutable<TensorZent>();
  t->Resize(dims);
  float* data = t->mutable_data<float>();
  for (size_t i = 0; i < values.size(); ++i) data[i] = values[i];
  return t;
}

// One-block program "x" -> op(type) -> "y"; the caller adds attributes.
// "x" is persistable: the tests write it into the scope themselves, where a
// model's feed would.
struct SingleOpProgram {
  mw::ProgramBuilder builder;
  mw::OpDef* op;

  explicit SingleOpProgram(const std::string& type) {
    mw::BlockDef& b = builder.AddBlock();
    b.AddTensorVar("x", mw::var_type::kFP32, {2}, /*persistable=*/true);
    b.AddTensorVar("y", mw::var_type::kFP32, {2});
    op = &b.AddOp(type).Input("X", {"x"}).Output("Out", {"y"});
  }
};

// A scope holding the "x" and "y" of SingleOpProgram.
struct XYScope {
  Scope scope;
  TensorZent* x = FloatVar(&scope, "x", DDim({2}), {1.f, 2.f});
  TensorZent* y = FloatVar(&scope, "y", DDim({2}));
};

}  // namespace test
}  // namespace zent
}  // namespace morvik

// OpZent: the base of every operator. An operator binds its description and
// the scope's tensors into its parameter record (AttachImpl), hands a copy of
// the record to each candidate kernel (BindParamToKernel), checks shapes on
// the first run and whenever an input's dims or LoD have changed since
// (CheckShape), and infers output shapes before every launch (InferShapeImpl,
// through the shape cache of InferShapeCached). It does no arithmetic itself.
//
// Shape code leaves the record as attached: a value it derives from the
// input dims (a normalised axis, a flattened shape) is a local, since the
// kernels hold copies of the record taken when they were bound and the
// next run may bring another rank.
//
// A derived operator:
//
//   class FooOp : public OpZent {
//    public:
//     explicit FooOp(const std::string& type) : OpZent(type) {}
//     bool CheckShape() const override { ... }
//     bool InferShapeImpl() const override { ... }
//     std::string OpDebugName() const override { return "foo"; }
//     void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
//     bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override { ... }
//    private:
//     operators::FooParam param_;
//   };
//   MORVIK_REGISTER_OPERATORS(foo_op) { RegisterOperator<FooOp>("foo"); }
//
// AttachInput and AttachImpl each have two forms; a class that overrides one
// form of either and still calls the other adds `using OpZent::AttachInput;`
// (or AttachImpl) to keep it visible.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/dim.h"
#include "core/kernel.h"
#include "core/model/base/op_desc.h"
#include "core/op_registry.h"
#include "core/scope.h"
#include "core/tensor.h"
#include "core/types.h"
#include "model_parser/flatbuffers/op_desc.h"
#include "model_parser/flatbuffers/program_desc.h"

namespace morvik {
namespace zent {

// The operator's own copy of its description view, still reading the
// program message in place, plus the quantisation-scale lookups. A scale
// attribute is named argument name + position + "_scale" ("Input0_scale").
class OpInfo : public fbs::OpDescView {
 public:
  explicit OpInfo(const fbs::OpDescView& view) : fbs::OpDescView(view) {}

  // With is_scale_name the name is the attribute name; otherwise a variable
  // name whose argument and position give the attribute name (needs the
  // argument maps, which the read-only description does not keep: fatal).
  bool HasInputScale(const std::string& name, bool is_scale_name) const;
  bool HasOutputScale(const std::string& name, bool is_scale_name) const;
  std::vector<float> GetInputScale(const std::string& name, bool is_scale_name) const;
  std::vector<float> GetOutputScale(const std::string& name, bool is_scale_name) const;

  // The input (output) argument whose variable list holds `value_name`,
  // and its position there; false when it is in no list.
  bool GetInputArgname(const std::string& value_name, std::string* out) const;
  bool GetOutputArgname(const std::string& value_name, std::string* out) const;
  bool GetInputIndex(const std::string& value_name, int* out) const;
  bool GetOutputIndex(const std::string& value_name, int* out) const;
};

// Empty polymorphic root of the registered classes.
class Registry {
 public:
  virtual ~Registry() = default;
};

// Candidate kernels found under one registry place.
struct KernelGroup {
  Place place;
  std::vector<std::unique_ptr<KernelBase>> kernels;
};

class OpZent : public Registry {
 public:
  explicit OpZent(const std::string& type) : op_type_(type) {}
  OpZent(const OpZent&) = delete;
  OpZent& operator=(const OpZent&) = delete;

  // Are the bound tensors and shapes acceptable? Called on the first run
  // and again before any run whose input variables' dims or LoD differ
  // from those it last saw; false is fatal. InferShapeImpl may rely on it.
  virtual bool CheckShape() const { return true; }
  // Sets output dims and LoD; its result is ignored.
  virtual bool InferShapeImpl() const { return true; }
  // InferShapeImpl through the shape cache (see UsesShapeCache).
  virtual bool InferShapeCached();
  virtual bool InferType();
  // Launches the operator's own kernel (CreateFirstKernel).
  virtual bool Run();
  virtual bool RunsOnce() const { return false; }
  // Binds the main input through the generic description interface.
  virtual bool AttachInput(const OpDescAPI& op_desc, Scope* scope) { return false; }
  virtual std::string OpDebugName() const = 0;
  virtual std::string OpInfoText() const { return "N/A"; }
  // Gives the kernel its own copy of the parameter record.
  virtual void BindParamToKernel(KernelBase* kernel) = 0;
  ~OpZent() override = default;
  // Binds variables and reads attributes from the operator's own OpInfo;
  // appends to watched_inputs_/watched_outputs_ when the cache is used.
  virtual bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) = 0;
  virtual bool AttachImpl(const OpDescAPI& op_desc, Scope* scope) { return false; }
  // True only when the output shapes follow from the dims and LoDs of the
  // watched inputs and from attributes fixed at attach time.
  virtual bool UsesShapeCache() const { return false; }
  // Makes the first kernel found for the places the operator's own.
  virtual void CreateFirstKernel(const std::vector<Place>& places);
  // Hands over the program description the operator's block belongs to.
  // The runtime program calls it before Attach for the operators that run
  // sub-blocks ("while", "conditional_block", "subgraph"); they override it
  // to keep the description in their record's program_desc field, from
  // which their kernels build the nested programs. Does nothing by default.
  virtual void SetProgramDesc(std::shared_ptr<const fbs::ProgramDescView> program_desc) {}

  // Stores the scope, copies the description into op_info_ and calls the
  // view form of AttachImpl with that copy.
  bool Attach(const fbs::OpDescView& op_desc, Scope* scope);

  // Candidate kernels, each bound to its own parameter copy. With an empty
  // kernel_type every place is widened with its kAny precision and layout
  // variants and the kernels come in place order (host before ARM, exact
  // before kAny); otherwise only the place the kernel type names is asked,
  // and finding nothing is fatal.
  std::vector<std::unique_ptr<KernelBase>> CreateKernels(const std::vector<Place>& places,
                                                        const std::string& kernel_type = "");
  // The same candidates (empty kernel type) grouped by the place they were
  // registered under, groups in place order; places without kernels are left
  // out.
  std::vector<KernelGroup> CreateKernelGroups(const std::vector<Place>& places);

  // Scope lookups for AttachImpl bodies; a missing variable is fatal.
  static const TensorZent* GetTensor(const Scope* scope, const std::string& name);
  static TensorZent* GetMutableTensor(const Scope* scope, const std::string& name);
  static const TensorZent* GetVar(const Scope* scope, const std::string& name);
  static TensorZent* GetMutableVar(const Scope* scope, const std::string& name);

  // Binds the tensor of the argument's first variable when the argument is
  // listed with variables (and, for inputs, ContainsInput); returns whether
  // it did. An absent argument that is not dispensable is fatal, and so is
  // a listed variable the scope does not have. An absent dispensable
  // argument leaves *tensor untouched.
  bool AttachInput(const fbs::OpDescView& op_desc, Scope* scope, const std::string& input_name,
                   bool is_dispensable, const TensorZent** tensor);
  bool AttachInput(const fbs::OpDescView& op_desc, Scope* scope, const std::string& input_name,
                   bool is_dispensable, TensorZent** tensor);
  bool AttachOutput(const fbs::OpDescView& op_desc, Scope* scope,
                    const std::string& output_name, bool is_dispensable, TensorZent** tensor);

  const std::string& op_type() const { return op_type_; }
  Scope* scope() const { return scope_; }
  const OpInfo* op_info() const { return op_info_.get(); }

 protected:
  Scope* scope_{nullptr};
  std::unique_ptr<KernelBase> kernel_;
  std::string op_type_;
  std::vector<Place> place_list_;
  Place place_{TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW, 0};
  std::unique_ptr<OpInfo> op_info_;
  std::vector<const TensorZent*> watched_inputs_;
  std::vector<TensorZent*> watched_outputs_;
  std::vector<DDim> cached_input_dims_;
  std::vector<LoD> cached_input_lods_;
  std::vector<DDim> cached_output_dims_;
  std::vector<LoD> cached_output_lods_;

 private:
  void PickKernels(const Place& place, std::vector<std::unique_ptr<KernelBase>>* out);
};

}  // namespace zent
}  // namespace morvik

// Kernel base classes. A kernel computes one operator on one target, for one
// precision and layout; KernelZent fixes the three from its template
// arguments. The runtime starts a kernel through Launch: the first launch
// prepares it, every launch re-initialises it when it wants, then runs it.
//
// A kernel holds its own copy of the operator's parameter record (set by the
// operator's BindParamToKernel) and reads it with Param<T>(); the execution
// context is installed by the runtime program before the first launch:
//
//   void Run() override {
//     auto& param = Param<operators::FooParam>();   // fatal for another type
//     auto& ctx = context()->GetArmContext();
//     ...
//   }
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/context.h"
#include "core/types.h"
#include "utils/any.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

// An auxiliary object a kernel may hand out; no kernel of the library does.
class KernelAuxObject {
 public:
  virtual ~KernelAuxObject() = default;
};

class KernelBase {
 public:
  KernelBase() = default;
  KernelBase(const KernelBase&) = delete;
  KernelBase& operator=(const KernelBase&) = delete;

  // One-time preparation, on the first launch only.
  virtual void PrepareForRun() {}
  // Called before every run; what to redo is the kernel's own decision.
  virtual void ReInitWhenNeeded() {}
  virtual void Run() = 0;
  virtual std::unique_ptr<KernelAuxObject> AuxObject() { return nullptr; }
  virtual Place place() const = 0;
  virtual TargetType target() const = 0;
  virtual PrecisionType precision() const = 0;
  virtual DataLayoutType layout() const = 0;
  // "op_type:target/precision/layout".
  virtual std::string name() const = 0;
  virtual std::string doc() const { return ""; }
  virtual ~KernelBase() = default;

  // Prepares on the first call, then re-initialises and runs.
  void Launch() {
    if (first_launch_) {
      PrepareForRun();
      first_launch_ = false;
    }
    ReInitWhenNeeded();
    Run();
  }

  // Takes the context; the previous one is destroyed.
  void SetContext(std::unique_ptr<KernelContext> ctx) { context_ = std::move(ctx); }
  // The installed context; null before the runtime program installed one.
  KernelContext* context() const { return context_.get(); }
  // Makes the installed context an ARM one (an empty holder takes the ARM
  // type); fatal when it holds another target's.
  void EnsureArmContext() { context_->GetArmContext(); }

  // The parameter copy as the record type T; fatal when it holds another
  // type or nothing.
  template <typename T>
  T& Param() {
    return *param_.get_mutable<T>();
  }
  template <typename T>
  const T& Param() const {
    return param_.get<T>();
  }
  // Fatal unless the parameter copy is a T.
  template <typename T>
  void CheckParamType() {
    Param<T>();
  }
  // Replaces the parameter copy with a copy of `param`.
  template <typename T>
  void SetParam(const T& param) {
    param_.set<T>(param);
  }
  Any* mutable_param() { return &param_; }
  const Any& param() const { return param_; }

  const std::string& op_type() const { return op_type_; }
  void set_op_type(const std::string& op_type) { op_type_ = op_type; }
  const std::string& alias() const { return alias_; }
  void set_alias(const std::string& alias) { alias_ = alias; }

 protected:
  std::unique_ptr<KernelContext> context_;
  Any param_;
  std::string op_type_;
  std::string alias_;
  bool first_launch_{true};
};

template <TargetType Target, PrecisionType Precision, DataLayoutType Layout>
class KernelZent : public KernelBase {
 public:
  static constexpr TargetType kTarget = Target;
  static constexpr PrecisionType kPrecision = Precision;
  static constexpr DataLayoutType kLayout = Layout;

  // Reached only by kernel classes that do not compute anything.
  void Run() override { CHECK(false) << "Not Implemented"; }
  Place place() const override { return Place(Target, Precision, Layout); }
  TargetType target() const override { return Target; }
  PrecisionType precision() const override { return Precision; }
  DataLayoutType layout() const override { return Layout; }
  std::string name() const override {
    return op_type_ + ":" + TargetToStr(Target) + "/" + PrecisionToStr(Precision) + "/" +
           DataLayoutToStr(Layout);
  }
};

}  // namespace zent
}  // namespace morvik

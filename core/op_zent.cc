/*
 * Implements the shared part of every operator: looking up arguments and quantisation scales,
 * caching inferred shapes, creating kernels and binding tensors from a scope. Attach stores the
 * scope and a fresh OpInfo before the operator's own AttachImpl runs. Kernel creation then queries
 * the kernel registry by operator type and place, binding the operator's parameters to each kernel
 * it gets. Run needs a kernel to have been chosen and launches it.
 */
#include "core/op_zent.h"

#include <map>
#include <set>
#include <utility>

#include "core/kernel_registry.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

// ---------------------------------------------------------------------------
// OpInfo

namespace {

// Scans in ascending argument-name order and stops at the first match, so a value listed under
// both "X" and "Y" yields "X". The output is left untouched when nothing matches.
bool FindArgname(const std::map<std::string, std::vector<std::string>>& args,
                 const std::string& value_name, std::string* out) {
  for (const auto& item : args) {
    for (const std::string& name : item.second) {
      if (name == value_name) {
        *out = item.first;
        return true;
      }
    }
  }
  return false;
}

// Returns the position within the argument's own list, not a count across arguments: with X = {a,
// b} and Y = {c}, c gives 0. It walks in the same order as FindArgname, so both describe the same
// occurrence of a value.
bool FindIndex(const std::map<std::string, std::vector<std::string>>& args,
               const std::string& value_name, int* out) {
  for (const auto& item : args) {
    for (size_t i = 0; i < item.second.size(); ++i) {
      if (item.second[i] == value_name) {
        *out = static_cast<int>(i);
        return true;
      }
    }
  }
  return false;
}

// Argument "X" at index 1 gives "X1_scale"; the checks and the getters share this so that they
// agree on the name.
std::string ScaleName(const std::string& argname, int index) {
  return argname + std::to_string(index) + "_scale";
}

// The place's debug text; a kernel type from a model may carry numbers that
// name no enumerator, and those are written as numbers.
std::string PlaceText(const Place& place) {
  const int t = static_cast<int>(place.target);
  const int p = static_cast<int>(place.precision);
  const int l = static_cast<int>(place.layout);
  if (t >= 0 && t < static_cast<int>(TargetType::NUM) && p >= 0 &&
      p < static_cast<int>(PrecisionType::NUM) && l >= 0 &&
      l < static_cast<int>(DataLayoutType::NUM)) {
    return place.DebugString();
  }
  // Written as target/precision/layout. One value out of range is enough to print all three as
  // numbers.
  return std::to_string(t) + "/" + std::to_string(p) + "/" + std::to_string(l);
}

}  // namespace

bool OpInfo::GetInputArgname(const std::string& value_name, std::string* out) const {
  return FindArgname(inputs(), value_name, out);
}
bool OpInfo::GetOutputArgname(const std::string& value_name, std::string* out) const {
  return FindArgname(outputs(), value_name, out);
}
bool OpInfo::GetInputIndex(const std::string& value_name, int* out) const {
  return FindIndex(inputs(), value_name, out);
}
bool OpInfo::GetOutputIndex(const std::string& value_name, int* out) const {
  return FindIndex(outputs(), value_name, out);
}

// With is_scale_name set, the name is taken as the attribute name itself; otherwise it is a
// variable name that is first turned into one. A variable that is not an input gives false here,
// whereas GetInputScale stops fatally.
bool OpInfo::HasInputScale(const std::string& name, bool is_scale_name) const {
  if (is_scale_name) return ContainsAttr(name);
  std::string argname;
  int index = 0;
  if (!GetInputArgname(name, &argname) || !GetInputIndex(name, &index)) return false;
  return ContainsAttr(ScaleName(argname, index));
}

bool OpInfo::HasOutputScale(const std::string& name, bool is_scale_name) const {
  if (is_scale_name) return ContainsAttr(name);
  std::string argname;
  int index = 0;
  if (!GetOutputArgname(name, &argname) || !GetOutputIndex(name, &index)) return false;
  return ContainsAttr(ScaleName(argname, index));
}

std::vector<float> OpInfo::GetInputScale(const std::string& name, bool is_scale_name) const {
  std::string scale_name = name;
  if (!is_scale_name) {
    std::string argname;
    int index = 0;
    CHECK(GetInputArgname(name, &argname));
    CHECK(GetInputIndex(name, &index));
    scale_name = ScaleName(argname, index);
  }
  // Copy() returns an owned vector and avoids the performance message that the implicit conversion
  // logs.
  return GetAttr<std::vector<float>>(scale_name).Copy();
}

std::vector<float> OpInfo::GetOutputScale(const std::string& name, bool is_scale_name) const {
  std::string scale_name = name;
  if (!is_scale_name) {
    std::string argname;
    int index = 0;
    // Callers unsure whether the variable is an output should ask HasOutputScale first, because an
    // unknown name is fatal here.
    CHECK(GetOutputArgname(name, &argname));
    CHECK(GetOutputIndex(name, &index));
    scale_name = ScaleName(argname, index);
  }
  return GetAttr<std::vector<float>>(scale_name).Copy();
}

// ---------------------------------------------------------------------------
// OpZent

bool OpZent::InferShapeCached() {
  const bool use_cache = UsesShapeCache();
  // An empty cache means nothing has been recorded yet. An operator with no watched inputs
  // therefore never hits and infers its shapes on each call.
  if (use_cache && !cached_input_dims_.empty() &&
      cached_input_dims_.size() == watched_inputs_.size()) {
    bool hit = true;
    for (size_t i = 0; i < watched_inputs_.size() && hit; ++i) {
      // Both dims and LoD must match, since either can change the output shape; the loop ends at
      // the first difference.
      hit = watched_inputs_[i]->dims() == cached_input_dims_[i] &&
            watched_inputs_[i]->lod() == cached_input_lods_[i];
    }
    if (hit) {
      // On a hit the outputs get their recorded dims and LoD back and InferShapeImpl is skipped,
      // so any other effect it has does not happen on this path.
      for (size_t i = 0; i < watched_outputs_.size(); ++i) {
        watched_outputs_[i]->Resize(cached_output_dims_[i]);
        watched_outputs_[i]->set_lod(cached_output_lods_[i]);
      }
      return true;
    }
  }

  InferShapeImpl();
  // The snapshot is replaced as a whole. Clearing first keeps entry i of each list paired with
  // watched tensor i, which the hit path relies on.
  if (use_cache) {
    cached_output_dims_.clear();
    cached_output_lods_.clear();
    for (const TensorZent* out : watched_outputs_) {
      cached_output_dims_.push_back(out->dims());
      cached_output_lods_.push_back(out->lod());
    }
    cached_input_dims_.clear();
    cached_input_lods_.clear();
    for (const TensorZent* in : watched_inputs_) {
      cached_input_dims_.push_back(in->dims());
      cached_input_lods_.push_back(in->lod());
    }
  }
  return true;
}

// Base version for operators without type inference: calling it is fatal, so an operator whose
// types are inferred must override it.
bool OpZent::InferType() {
  LOG(FATAL) << "Error! " << op_type_ << "::InferType() function must be registered for op "
             << op_type_;
  return false;
}

bool OpZent::Run() {
  // CreateFirstKernel is one way to set this; running before a kernel is in place is fatal.
  CHECK(kernel_);
  kernel_->Launch();
  return true;
}

bool OpZent::Attach(const fbs::OpDescView& op_desc, Scope* scope) {
  CHECK(scope != nullptr);
  scope_ = scope;
  // Replaces the OpInfo of an earlier Attach, so pointers to the old one dangle afterwards.
  // AttachImpl receives this stored object, not the argument.
  op_info_.reset(new OpInfo(op_desc));
  return AttachImpl(*op_info_, scope_);
}

// Appends to the list without clearing it, and leaves kernel_ alone. An empty registry result is
// not an error here; the callers decide what it means.
void OpZent::PickKernels(const Place& place, std::vector<std::unique_ptr<KernelBase>>* out) {
  std::vector<std::unique_ptr<KernelBase>> kernels = KernelCreatorRegistry::Global().Create(
      op_type_, place.target, place.precision, place.layout);
  VLOG(5) << "pick kernel for " << op_type_ << " " << PlaceText(place) << " get "
          << kernels.size() << " kernels";
  for (auto& kernel : kernels) {
    // Done before the kernel is handed over, so callers receive kernels that already have the
    // operator's parameters.
    BindParamToKernel(kernel.get());
    out->push_back(std::move(kernel));
  }
}

std::vector<KernelGroup> OpZent::CreateKernelGroups(const std::vector<Place>& places) {
  CHECK(!op_type_.empty()) << "op_type_ should be set first";
  // Each place is widened with "any" layout, "any" precision and both, so kernels registered for
  // the wildcards are found too. The set drops duplicates: two places that differ only in
  // precision give 6 entries, not 8, as they share the two "any" precision ones.
  std::set<Place> place_set;
  for (const Place& p : places) {
    place_set.insert(p);
    place_set.insert(Place(p.target, p.precision, DataLayoutType::kAny));
    place_set.insert(Place(p.target, PrecisionType::kAny, p.layout));
    place_set.insert(Place(p.target, PrecisionType::kAny, DataLayoutType::kAny));
  }
  std::vector<KernelGroup> groups;
  size_t count = 0;
  // Runs in the set's sort order, not in the order the caller listed the places, and so fixes the
  // order of the groups.
  for (const Place& p : place_set) {
    KernelGroup group{p, {}};
    PickKernels(p, &group.kernels);
    if (group.kernels.empty()) continue;
    // Counted before the move below, which leaves group.kernels without its contents.
    count += group.kernels.size();
    groups.push_back(std::move(group));
  }
  VLOG(5) << "op " << op_type_ << " get " << count << " kernels";
  return groups;
}

std::vector<std::unique_ptr<KernelBase>> OpZent::CreateKernels(const std::vector<Place>& places,
                                                               const std::string& kernel_type) {
  std::vector<std::unique_ptr<KernelBase>> kernels;
  // Without a kernel type, the groups are flattened in order and the result may be empty. With
  // one, the places argument is not consulted.
  if (kernel_type.empty()) {
    for (KernelGroup& group : CreateKernelGroups(places)) {
      for (auto& kernel : group.kernels) kernels.push_back(std::move(kernel));
    }
    return kernels;
  }
  // Repeated because this path does not pass through CreateKernelGroups, which has the same check.
  CHECK(!op_type_.empty()) << "op_type_ should be set first";
  std::string op_type;
  std::string alias;
  Place place;
  ParseKernelType(kernel_type, &op_type, &alias, &place);
  CheckKernelTypePlace(place, kernel_type);
  // The parsed place is looked up as it stands, with no wildcard variants added, and finding no
  // kernel is fatal.
  PickKernels(place, &kernels);
  CHECK(!kernels.empty()) << "no kernel for kernel type " << kernel_type;
  return kernels;
}

void OpZent::CreateFirstKernel(const std::vector<Place>& places) {
  std::vector<std::unique_ptr<KernelBase>> kernels = CreateKernels(places);
  CHECK(!kernels.empty()) << "no kernel for " << op_type_;
  // Takes the first kernel of the first non-empty group, so the choice follows place sort order,
  // not the caller's preference. The other kernels are destroyed on return.
  kernel_ = std::move(kernels.front());
}

const TensorZent* OpZent::GetTensor(const Scope* scope, const std::string& name) {
  Variable* var = scope->FindVar(name);
  CHECK(var) << "no variable called " << name << " found";
  // The pointer refers to the tensor held by the variable; the caller does not own it.
  return &var->Get<TensorZent>();
}

TensorZent* OpZent::GetMutableTensor(const Scope* scope, const std::string& name) {
  Variable* var = scope->FindVar(name);
  CHECK(var) << "no variable called " << name << " found";
  return var->GetMutable<TensorZent>();
}

const TensorZent* OpZent::GetVar(const Scope* scope, const std::string& name) {
  Variable* var = scope->FindVar(name);
  CHECK(var) << "No var found for " << name;
  return &var->Get<TensorZent>();
}

TensorZent* OpZent::GetMutableVar(const Scope* scope, const std::string& name) {
  Variable* var = scope->FindVar(name);
  CHECK(var) << "No var found for " << name;
  return var->GetMutable<TensorZent>();
}

// Binds only the first argument of the parameter. An absent dispensable input returns false and
// leaves the caller's pointer unchanged, so it should be initialised beforehand; an absent
// required one is fatal. Being dispensable covers only a missing argument: a name that is given
// but not found in the scope is still fatal.
bool OpZent::AttachInput(const fbs::OpDescView& op_desc, Scope* scope,
                         const std::string& input_name, bool is_dispensable,
                         TensorZent** tensor) {
  const std::vector<std::string> args = op_desc.Input(input_name);
  const bool is_have_input = op_desc.ContainsInput(input_name) && !args.empty();
  CHECK(is_dispensable || is_have_input);
  if (!is_have_input) return false;
  *tensor = GetMutableTensor(scope, args.front());
  return true;
}

bool OpZent::AttachInput(const fbs::OpDescView& op_desc, Scope* scope,
                         const std::string& input_name, bool is_dispensable,
                         const TensorZent** tensor) {
  // A local is needed because C++ does not convert TensorZent** to const TensorZent**.
  TensorZent* bound = nullptr;
  if (!AttachInput(op_desc, scope, input_name, is_dispensable, &bound)) return false;
  *tensor = bound;
  return true;
}

bool OpZent::AttachOutput(const fbs::OpDescView& op_desc, Scope* scope,
                          const std::string& output_name, bool is_dispensable,
                          TensorZent** tensor) {
  const std::vector<std::string> args = op_desc.Output(output_name);
  // An empty argument list is the only sign of an absent output; unlike for inputs, there is no
  // separate test that the parameter exists.
  const bool is_have_output = !args.empty();
  CHECK(is_dispensable || is_have_output);
  if (!is_have_output) return false;
  *tensor = GetMutableTensor(scope, args.front());
  return true;
}

}  // namespace zent
}  // namespace morvik

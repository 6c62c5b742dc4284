// The kernel registry: operator type, then (target, precision, layout), to
// the kernel creators in registration order. Filled by the static
// initialisers of the kernel units, only read afterwards.
//
// A kernel unit registers all its kernels from one initialiser:
//
//   MORVIK_REGISTER_KERNELS(scale_compute) {
//     RegisterKernel<ScaleCompute<float>>(
//         "scale", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW), "def",
//         {TensorTypeOf(TARGET(kARM)), TensorTypeOf(TARGET(kARM))});
//   }
//
// Each RegisterKernel constructs a KernelCreatorRegistrar whose creator
// allocates the kernel and sets its op type and alias, then fetches the
// cached type descriptors of the kernel's bindings, in the order given.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/kernel.h"
#include "core/type_system.h"
#include "core/types.h"

namespace morvik {
namespace zent {

using KernelCreator = std::function<std::unique_ptr<KernelBase>()>;

class KernelCreatorRegistry {
 public:
  static KernelCreatorRegistry& Global();

  // Appends the creator to the list of the key; no duplicate check.
  void Register(const std::string& op_type, TargetType target, PrecisionType precision,
                DataLayoutType layout, const KernelCreator& creator);
  // One new kernel per creator of the key, in registration order; empty
  // when the op type or the key is unknown. The key is matched exactly.
  std::vector<std::unique_ptr<KernelBase>> Create(const std::string& op_type, TargetType target,
                                                  PrecisionType precision,
                                                  DataLayoutType layout) const;

 private:
  using Key = std::tuple<int32_t, int32_t, int32_t>;
  std::map<std::string, std::map<Key, std::vector<KernelCreator>>> creators_;
};

class KernelCreatorRegistrar {
 public:
  KernelCreatorRegistrar(const std::string& op_type, TargetType target, PrecisionType precision,
                         DataLayoutType layout, const KernelCreator& creator) {
    KernelCreatorRegistry::Global().Register(op_type, target, precision, layout, creator);
  }
};

// Parses a kernel-type attribute value "op_type/alias/target/precision/
// layout" (the last three decimal enum values). Empty parts are dropped;
// anything but five parts is fatal. The place's device is left alone.
void ParseKernelType(const std::string& kernel_type, std::string* op_type, std::string* alias,
                     Place* place);
// Fatal unless the parsed target, precision and layout each name an
// enumerator: a model's number outside an enum selects no kernel.
void CheckKernelTypePlace(const Place& place, const std::string& kernel_type);

// The name of the operator attribute that names the chosen kernel.
constexpr char kKernelTypeAttr[] = "__@kernel_type_attr@__";

// A type descriptor a kernel registration declares for one binding.
struct KernelBindingType {
  bool is_list;
  TargetType target;
  PrecisionType precision;
  DataLayoutType layout;
};

inline KernelBindingType TensorTypeOf(TargetType target,
                                      PrecisionType precision = PrecisionType::kFloat,
                                      DataLayoutType layout = DataLayoutType::kNCHW) {
  return {false, target, precision, layout};
}
inline KernelBindingType TensorListTypeOf(TargetType target,
                                          PrecisionType precision = PrecisionType::kFloat,
                                          DataLayoutType layout = DataLayoutType::kNCHW) {
  return {true, target, precision, layout};
}

// Fetches (creating on first request) the cached descriptors, device 0.
void FetchKernelBindingTypes(std::initializer_list<KernelBindingType> bindings);

// A creator of KernelT that records the op type and alias.
template <typename KernelT>
KernelCreator MakeKernelCreator(const std::string& op_type, const std::string& alias) {
  return [op_type, alias]() -> std::unique_ptr<KernelBase> {
    std::unique_ptr<KernelBase> kernel(new KernelT());
    kernel->set_op_type(op_type);
    kernel->set_alias(alias);
    return kernel;
  };
}

// One registration row: the registrar, then the binding descriptors.
template <typename KernelT>
void RegisterKernel(const std::string& op_type, TargetType target, PrecisionType precision,
                    DataLayoutType layout, const std::string& alias,
                    std::initializer_list<KernelBindingType> bindings = {}) {
  KernelCreatorRegistrar registrar(op_type, target, precision, layout,
                                   MakeKernelCreator<KernelT>(op_type, alias));
  (void)registrar;
  FetchKernelBindingTypes(bindings);
}

}  // namespace zent
}  // namespace morvik

// The one static initialiser of a kernel unit; the body follows the macro.
#define MORVIK_REGISTER_KERNELS(unit)                                        \
  static void MorvikRegisterKernels_##unit();                                \
  static const bool morvik_kernels_registered_##unit __attribute__((unused)) = \
      (MorvikRegisterKernels_##unit(), true);                                \
  static void MorvikRegisterKernels_##unit()

// The kernel registry: operator type, then (target, precision, layout), to
// the kernel creators with their aliases. Filled by the static initialisers
// of the kernel units, only read afterwards.
//
// Order is stated, never taken from file names: all kernels of one op type
// register from one unit (its registration table), and the kernels of an
// (op type, place) keep the order of their rows there. That order decides
// the kernel a program takes without a kernel-type attribute when the place
// has no "def" kernel. At start-up it is fatal to register the same (op type,
// place, alias) twice or kernels of one op type from two units; tests that
// stand in a kernel of their own do it through ReplaceForTest.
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

// The key of one registered kernel; the place's device is 0. test_only
// marks a row a test set through ReplaceForTest.
struct KernelKey {
  std::string op_type;
  Place place;
  std::string alias;
  bool test_only = false;
};

class KernelCreatorRegistry {
 public:
  static KernelCreatorRegistry& Global();

  // Appends the creator after the others of its (op type, place). Fatal for
  // a second (op type, place, alias) and for an op type whose kernels came
  // from another unit.
  void Register(const std::string& op_type, TargetType target, PrecisionType precision,
                DataLayoutType layout, const std::string& alias, const KernelCreator& creator);
  // Test-only: sets the creator of (op type, place, alias), in the place of
  // the one it replaces or else appended; no unit check.
  void ReplaceForTest(const std::string& op_type, TargetType target, PrecisionType precision,
                      DataLayoutType layout, const std::string& alias,
                      const KernelCreator& creator);
  // One new kernel per creator of the key, in the stated order; empty when
  // the op type or the key is unknown. The key is matched exactly.
  std::vector<std::unique_ptr<KernelBase>> Create(const std::string& op_type, TargetType target,
                                                  PrecisionType precision,
                                                  DataLayoutType layout) const;

  // Read-only listing. The op types that have kernels, ascending.
  std::vector<std::string> OpTypes() const;
  // The keys of an op type: places in ascending (target, precision, layout)
  // enum order, within a place the stated order; empty for an unknown type.
  std::vector<KernelKey> Keys(const std::string& op_type) const;
  // A new kernel for exactly that key (its creator records op type and
  // alias; no parameter, no context); null when there is none.
  std::unique_ptr<KernelBase> CreateKernel(const KernelKey& key) const;
  // The unit whose table registered the op type's kernels ("" for rows
  // registered outside a unit, as tests do).
  std::string UnitOf(const std::string& op_type) const;

  // Runs a unit's registration table with its rows attributed to `unit`
  // (MORVIK_REGISTER_KERNELS).
  void RegisterUnit(const char* unit, void (*table)());

 private:
  using Key = std::tuple<int32_t, int32_t, int32_t>;
  struct Entry {
    std::string alias;
    KernelCreator creator;
    bool test_only;
  };
  std::map<std::string, std::map<Key, std::vector<Entry>>> creators_;
  std::map<std::string, std::string> units_;
  std::string current_unit_;
};

class KernelCreatorRegistrar {
 public:
  KernelCreatorRegistrar(const std::string& op_type, TargetType target, PrecisionType precision,
                         DataLayoutType layout, const std::string& alias,
                         const KernelCreator& creator) {
    KernelCreatorRegistry::Global().Register(op_type, target, precision, layout, alias, creator);
  }
};

// Parses a kernel-type attribute value "op_type/alias/target/precision/
// layout" (the last three decimal enum values). Empty parts are dropped;
// anything but five parts is fatal. The place's device is left alone.
void ParseKernelType(const std::string& kernel_type, std::string* op_type, std::string* alias,
                     Place* place);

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
  KernelCreatorRegistrar registrar(op_type, target, precision, layout, alias,
                                   MakeKernelCreator<KernelT>(op_type, alias));
  (void)registrar;
  FetchKernelBindingTypes(bindings);
}

// Test-only: RegisterKernel through ReplaceForTest, so a test may register
// its row again or stand in for a library kernel.
template <typename KernelT>
void RegisterKernelForTest(const std::string& op_type, TargetType target, PrecisionType precision,
                           DataLayoutType layout, const std::string& alias,
                           std::initializer_list<KernelBindingType> bindings = {}) {
  KernelCreatorRegistry::Global().ReplaceForTest(op_type, target, precision, layout, alias,
                                                 MakeKernelCreator<KernelT>(op_type, alias));
  FetchKernelBindingTypes(bindings);
}

}  // namespace zent
}  // namespace morvik

// The one static initialiser of a kernel unit; the body follows the macro.
#define MORVIK_REGISTER_KERNELS(unit)                                                     \
  static void MorvikRegisterKernels_##unit();                                             \
  static const bool morvik_kernels_registered_##unit __attribute__((unused)) =              \
      (::morvik::zent::KernelCreatorRegistry::Global().RegisterUnit(                        \
           #unit, &MorvikRegisterKernels_##unit),                                           \
       true);                                                                               \
  static void MorvikRegisterKernels_##unit()

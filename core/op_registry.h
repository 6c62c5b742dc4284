// The operator registry: operator type to the creator of its operator
// class. Filled by the static initialisers of the operator units, only read
// afterwards.
//
// An operator unit registers all its types from one initialiser:
//
//   MORVIK_REGISTER_OPERATORS(conv_op) {
//     RegisterOperator<ConvOpZent>("conv2d");
//     RegisterOperator<ConvOpZent>("depthwise_conv2d");
//   }
//
// The creator of a type builds a new operator constructed with that type.
// A second creator for a type is fatal at start-up; tests that stand in an
// operator of their own do it through ReplaceForTest.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morvik {
namespace zent {

class OpZent;

using OpCreator = std::function<std::shared_ptr<OpZent>()>;

class OpCreatorRegistry {
 public:
  static OpCreatorRegistry& Global();

  // Sets the creator of the type; fatal when the type already has one.
  void Register(const std::string& op_type, const OpCreator& creator);
  // Test-only: sets the creator of the type (an empty one makes the type
  // unknown again) and returns the one it replaces (empty when none).
  OpCreator ReplaceForTest(const std::string& op_type, const OpCreator& creator);
  // A new operator of the type; empty for a type never registered.
  std::shared_ptr<OpZent> Create(const std::string& op_type) const;
  // The creator of the type; an empty function when there is none.
  OpCreator Lookup(const std::string& op_type) const;
  // The types that have a creator, in ascending order.
  std::vector<std::string> OpTypes() const;

 private:
  std::map<std::string, OpCreator> creators_;
};

class OpCreatorRegistrar {
 public:
  OpCreatorRegistrar(const std::string& op_type, const OpCreator& creator) {
    OpCreatorRegistry::Global().Register(op_type, creator);
  }
};

template <typename OpT>
OpCreator MakeOpCreator(const std::string& op_type) {
  return [op_type]() -> std::shared_ptr<OpZent> { return std::make_shared<OpT>(op_type); };
}

template <typename OpT>
void RegisterOperator(const std::string& op_type) {
  OpCreatorRegistrar registrar(op_type, MakeOpCreator<OpT>(op_type));
  (void)registrar;
}

}  // namespace zent
}  // namespace morvik

// The one static initialiser of an operator unit; the body follows the
// macro.
#define MORVIK_REGISTER_OPERATORS(unit)                                         \
  static void MorvikRegisterOperators_##unit();                                 \
  static const bool morvik_operators_registered_##unit __attribute__((unused)) = \
      (MorvikRegisterOperators_##unit(), true);                                 \
  static void MorvikRegisterOperators_##unit()

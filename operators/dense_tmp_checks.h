// TEMPORARY until the shared operator pattern lands.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "core/op_zent.h"
#include "core/scope.h"
#include "model_parser/flatbuffers/op_desc.h"
#include "utils/logging.h"

// Logs the failed condition and returns false from the enclosing function, so it fits only where
// false is a valid return value. The do/while wrapper makes it a single statement, usable in an
// unbraced if/else.
#define CHECK_OR_FALSE(cond)              \
  do {                                    \
    if (!(cond)) {                        \
      LOG(INFO) << #cond " test error!";  \
      return false;                       \
    }                                     \
  } while (0)

// Each operand is evaluated once and held in a local, so the log shows the value that was
// compared. nop is the opposite operator and serves only the message: rank 3 against 4 logs "rank
// == 4 check failed!" and then "3 != 4".
#define MORVIK_TMP_SOFT_OP(a, b, op, nop)                       \
  do {                                                          \
    auto morvik_a_ = (a);                                       \
    auto morvik_b_ = (b);                                       \
    if (!(morvik_a_ op morvik_b_)) {                            \
      LOG(INFO) << #a " " #op " " #b " check failed!";          \
      LOG(INFO) << morvik_a_ << " " #nop " " << morvik_b_;      \
      return false;                                             \
    }                                                           \
  } while (0)
#define CHECK_EQ_OR_FALSE(a, b) MORVIK_TMP_SOFT_OP(a, b, ==, !=)
#define CHECK_GT_OR_FALSE(a, b) MORVIK_TMP_SOFT_OP(a, b, >, <=)
#define CHECK_GE_OR_FALSE(a, b) MORVIK_TMP_SOFT_OP(a, b, >=, <)

namespace morvik {
namespace zent {
namespace operators {

// Passing this as the label makes a missing variable fatal.
constexpr char kVarLabel[] = "var";

// Only the first argument counts. The CHECK keeps front() off an empty vector.
inline std::string FirstInputName(const fbs::OpDescView& d, const std::string& p) {
  std::vector<std::string> a = d.Input(p);
  CHECK(!a.empty()) << "no argument for input " << p;
  return a.front();
}
inline std::string FirstOutputName(const fbs::OpDescView& d, const std::string& p) {
  std::vector<std::string> a = d.Output(p);
  CHECK(!a.empty()) << "no argument for output " << p;
  return a.front();
}
// The label decides how an absent variable is handled: with one it is fatal, without one the
// result is null and the caller must test it.
inline TensorZent* TmpFind(const Scope* scope, const std::string& name, const char* label) {
  Variable* v = scope->FindVar(name);
  if (label != nullptr) CHECK(v) << label << " No var found for " << name;
  return v ? v->GetMutable<TensorZent>() : nullptr;
}
inline TensorZent* BindInput(const fbs::OpDescView& d, const Scope* scope, const std::string& p,
                             const char* label = nullptr) {
  return TmpFind(scope, FirstInputName(d, p), label);
}
inline TensorZent* BindOutput(const fbs::OpDescView& d, const Scope* scope, const std::string& p,
                              const char* label = nullptr) {
  return TmpFind(scope, FirstOutputName(d, p), label);
}
// Keeps the order and number of the listed names. Without a label, an absent variable leaves a
// null entry instead of shortening the list.
inline std::vector<TensorZent*> BindInputList(const fbs::OpDescView& d, const Scope* scope,
                                              const std::string& p, const char* label = nullptr) {
  std::vector<TensorZent*> r;
  for (auto& n : d.Input(p)) r.push_back(TmpFind(scope, n, label));
  return r;
}
inline std::vector<TensorZent*> BindOutputList(const fbs::OpDescView& d, const Scope* scope,
                                               const std::string& p, const char* label = nullptr) {
  std::vector<TensorZent*> r;
  for (auto& n : d.Output(p)) r.push_back(TmpFind(scope, n, label));
  return r;
}
// Input(p) is called only after p is found among the declared names. An undeclared parameter, an
// empty list and an absent variable all give null.
inline TensorZent* BindOptionalInput(const fbs::OpDescView& d, const Scope* scope,
                                     const std::string& p) {
  bool listed = false;
  for (auto& n : d.InputArgumentNames()) listed = listed || n == p;
  if (!listed) return nullptr;
  std::vector<std::string> a = d.Input(p);
  if (a.empty()) return nullptr;
  return TmpFind(scope, a.front(), nullptr);
}
// No scan of declared names here; Output(p) is called directly and an empty list means absent.
inline TensorZent* BindOptionalOutput(const fbs::OpDescView& d, const Scope* scope,
                                      const std::string& p) {
  std::vector<std::string> a = d.Output(p);
  if (a.empty()) return nullptr;
  return TmpFind(scope, a.front(), nullptr);
}
// Numbers, bools and strings are returned as GetAttr gives them, other types through Copy(). The
// branch must be constexpr, since a float has no Copy() and would not compile.
template <typename T>
T Attr(const fbs::OpDescView& op_desc, const std::string& name) {
  if constexpr (std::is_arithmetic<T>::value || std::is_same<T, std::string>::value) {
    return op_desc.GetAttr<T>(name);
  } else {
    return op_desc.GetAttr<T>(name).Copy();
  }
}
// When the attribute is absent the field keeps its earlier value, so defaults set beforehand
// survive.
template <typename T>
bool OptionalAttr(const fbs::OpDescView& op_desc, const std::string& name, T* field) {
  if (!op_desc.ContainsAttr(name)) return false;
  *field = Attr<T>(op_desc, name);
  return true;
}
// Holds attribute names, not the scales themselves.
struct Int8ScaleNames {
  std::string input;
  std::string weight;
  std::string output;
};
// Does nothing unless enable_int8 exists, but reads the scales even when its value is false. Input
// and output take the first element, so {0.5, 0.25} gives 0.5, while the weight scale keeps the
// entire vector.
template <typename P>
void ReadInt8Block(const fbs::OpDescView& d, const Int8ScaleNames& names, P* param) {
  if (!d.ContainsAttr("enable_int8")) return;
  param->enable_int8 = d.GetAttr<bool>("enable_int8");
  if (d.ContainsAttr(names.input)) {
    std::vector<float> v = Attr<std::vector<float>>(d, names.input);
    CHECK(!v.empty());
    param->input_scale = v[0];
  }
  if (d.ContainsAttr(names.weight)) param->weight_scale = Attr<std::vector<float>>(d, names.weight);
  if (d.ContainsAttr(names.output)) {
    std::vector<float> v = Attr<std::vector<float>>(d, names.output);
    CHECK(!v.empty());
    param->output_scale = v[0];
  }
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

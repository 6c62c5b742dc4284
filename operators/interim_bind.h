// Temporary binding helpers until the shared operator pattern lands.
#pragma once

#include <string>
#include <vector>

#include "core/op_zent.h"
#include "core/scope.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// First name of an argument list; empty when the list is.
inline std::string FirstName(const std::vector<std::string>& names) {
  return names.empty() ? std::string() : names[0];
}

// Form (a): the variable's tensor, null when the scope lacks it.
inline TensorZent* LookupTensor(Scope* scope, const std::vector<std::string>& names) {
  if (names.empty()) return nullptr;
  Variable* var = scope->FindVar(names[0]);
  return var == nullptr ? nullptr : var->GetMutable<TensorZent>();
}

// Optional input: listed, with arguments, found; fatal for a non-tensor.
inline const TensorZent* OptionalInput(const fbs::OpDescView& op_desc, Scope* scope,
                                       const std::string& param) {
  std::vector<std::string> params = op_desc.InputArgumentNames();
  bool listed = false;
  for (const auto& p : params) listed = listed || p == param;
  if (!listed) return nullptr;
  std::vector<std::string> names = op_desc.Input(param);
  if (names.empty()) return nullptr;
  return scope->FindTensor(names[0]);
}

// Int8 block: with "enable_int8" present, the scales that exist.
template <typename P>
void BindInt8(const OpInfo& info, const char* input_scale, const char* weight_scale,
              const char* output_scale, P* p) {
  if (!info.ContainsAttr("enable_int8")) return;
  p->enable_int8 = info.GetAttr<bool>("enable_int8");
  if (info.HasInputScale(input_scale, true)) {
    std::vector<float> s = info.GetInputScale(input_scale, true);
    CHECK(!s.empty());
    p->input_scale = s[0];
  }
  if (info.HasInputScale(weight_scale, true)) p->weight_scale = info.GetInputScale(weight_scale, true);
  if (info.HasOutputScale(output_scale, true)) {
    std::vector<float> s = info.GetOutputScale(output_scale, true);
    CHECK(!s.empty());
    p->output_scale = s[0];
  }
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

#define MORVIK_SOFT_CHECK(cond)                 \
  do {                                          \
    if (!(cond)) {                              \
      LOG(INFO) << #cond " test error!";        \
      return false;                             \
    }                                           \
  } while (0)
#define MORVIK_SOFT_CHECK_EQ(a, b)                                         \
  do {                                                                     \
    if (!((a) == (b))) {                                                   \
      LOG(INFO) << #a " == " #b " check failed!";                          \
      LOG(INFO) << (a) << " != " << (b);                                   \
      return false;                                                        \
    }                                                                      \
  } while (0)

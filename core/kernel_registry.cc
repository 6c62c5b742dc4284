#include "core/kernel_registry.h"

#include <cstdint>
#include <limits>

#include "utils/logging.h"

namespace morvik {
namespace zent {

KernelCreatorRegistry& KernelCreatorRegistry::Global() {
  static KernelCreatorRegistry* registry = new KernelCreatorRegistry();
  return *registry;
}

void KernelCreatorRegistry::Register(const std::string& op_type, TargetType target,
                                     PrecisionType precision, DataLayoutType layout,
                                     const KernelCreator& creator) {
  const Key key(static_cast<int32_t>(target), static_cast<int32_t>(precision),
                static_cast<int32_t>(layout));
  creators_[op_type][key].push_back(creator);
}

std::vector<std::unique_ptr<KernelBase>> KernelCreatorRegistry::Create(
    const std::string& op_type, TargetType target, PrecisionType precision,
    DataLayoutType layout) const {
  std::vector<std::unique_ptr<KernelBase>> kernels;
  auto op_it = creators_.find(op_type);
  if (op_it == creators_.end()) return kernels;
  auto key_it = op_it->second.find(Key(static_cast<int32_t>(target),
                                       static_cast<int32_t>(precision),
                                       static_cast<int32_t>(layout)));
  if (key_it == op_it->second.end()) return kernels;
  for (const KernelCreator& creator : key_it->second) kernels.push_back(creator());
  return kernels;
}

namespace {

// Optional sign, then digits up to the first other character; saturates at
// the int32 bounds.
int32_t ReadDecimalInt32(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) {
      value = limit;
      // Further digits cannot bring it back into range.
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::vector<std::string> SplitNonEmpty(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

namespace {
// Fatal unless `value` is an enumerator of E (0 to E::NUM - 1).
template <typename E>
void CheckEnumerator(E value, const char* what, const std::string& kernel_type) {
  const int32_t v = static_cast<int32_t>(value);
  CHECK(v >= 0 && v < static_cast<int32_t>(E::NUM))
      << "kernel type " << kernel_type << ": " << what << " " << v << " is outside its enum";
}
}  // namespace

void ParseKernelType(const std::string& kernel_type, std::string* op_type, std::string* alias,
                     Place* place) {
  const std::vector<std::string> parts = SplitNonEmpty(kernel_type, '/');
  CHECK_EQ(parts.size(), 5u);
  *op_type = parts[0];
  *alias = parts[1];
  place->target = static_cast<TargetType>(ReadDecimalInt32(parts[2]));
  place->precision = static_cast<PrecisionType>(ReadDecimalInt32(parts[3]));
  place->layout = static_cast<DataLayoutType>(ReadDecimalInt32(parts[4]));
}

void CheckKernelTypePlace(const Place& place, const std::string& kernel_type) {
  CheckEnumerator(place.target, "target", kernel_type);
  CheckEnumerator(place.precision, "precision", kernel_type);
  CheckEnumerator(place.layout, "layout", kernel_type);
}

void FetchKernelBindingTypes(std::initializer_list<KernelBindingType> bindings) {
  for (const KernelBindingType& b : bindings) {
    if (b.is_list) {
      Type::GetTensorListType(b.target, b.precision, b.layout, 0);
    } else {
      Type::GetTensorType(b.target, b.precision, b.layout, 0);
    }
  }
}

}  // namespace zent
}  // namespace morvik

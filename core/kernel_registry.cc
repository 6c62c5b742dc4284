/*
 * Keeps kernel creators in nested maps, from op type to place key to an ordered list of entries,
 * and answers lookups by walking them. RegisterUnit sets the current unit, and the table it runs
 * reaches Register, which ties a new op type to that unit and appends the entry. Create and
 * CreateKernel call the stored creators, so the caller owns each kernel it gets. ParseKernelType
 * turns an attribute string back into the op type, alias and place that a lookup takes. No lock
 * guards the maps, so registration must be finished before other threads read them.
 */
#include "core/kernel_registry.h"

#include <cstdint>
#include <limits>

#include "utils/logging.h"

namespace morvik {
namespace zent {

// Built on first use, so static initialisers may call it in whatever order the translation units
// start. It is never deleted, so it stays usable while other static objects are destroyed at exit.
KernelCreatorRegistry& KernelCreatorRegistry::Global() {
  static KernelCreatorRegistry* registry = new KernelCreatorRegistry();
  return *registry;
}

namespace {

std::string KeyText(const std::string& op_type, TargetType target, PrecisionType precision,
                    DataLayoutType layout, const std::string& alias) {
  return op_type + "/" + alias + " on " + TargetToStr(target) + "/" + PrecisionToStr(precision) +
         "/" + DataLayoutToStr(layout);
}

}  // namespace

void KernelCreatorRegistry::Register(const std::string& op_type, TargetType target,
                                     PrecisionType precision, DataLayoutType layout,
                                     const std::string& alias, const KernelCreator& creator) {
  const Key key(static_cast<int32_t>(target), static_cast<int32_t>(precision),
                static_cast<int32_t>(layout));
  // The first row of an op type or key creates its empty list here, and the duplicate scan then
  // has nothing to compare.
  std::vector<Entry>& entries = creators_[op_type][key];
  for (const Entry& e : entries) {
    CHECK(e.alias != alias) << "kernel registered twice: "
                            << KeyText(op_type, target, precision, layout, alias);
  }
  // The first row of an op type fixes its unit. After a "scale" row from scale_compute, further
  // "scale" rows from that unit pass and one from another unit is fatal.
  auto unit = units_.find(op_type);
  if (unit == units_.end()) {
    units_[op_type] = current_unit_;
  } else {
    CHECK(unit->second == current_unit_)
        << "kernels of " << op_type << " register from two units, '" << unit->second
        << "' and '" << current_unit_ << "': one unit states their order";
  }
  entries.push_back({alias, creator, false});
}

void KernelCreatorRegistry::ReplaceForTest(const std::string& op_type, TargetType target,
                                           PrecisionType precision, DataLayoutType layout,
                                           const std::string& alias,
                                           const KernelCreator& creator) {
  const Key key(static_cast<int32_t>(target), static_cast<int32_t>(precision),
                static_cast<int32_t>(layout));
  // emplace leaves an existing attribution alone, so standing in for a library kernel does not
  // change what UnitOf reports.
  units_.emplace(op_type, current_unit_);
  std::vector<Entry>& entries = creators_[op_type][key];
  for (Entry& e : entries) {
    if (e.alias == alias) {
      // Overwriting the entry where it stands keeps its position, and with it the order in which
      // Create returns the kernels.
      e.creator = creator;
      e.test_only = true;
      return;
    }
  }
  entries.push_back({alias, creator, true});
}

void KernelCreatorRegistry::RegisterUnit(const char* unit, void (*table)()) {
  // Register reads current_unit_ while the table runs. Calls must not nest, because the inner one
  // would clear the name before the outer table's remaining rows.
  current_unit_ = unit;
  table();
  current_unit_.clear();
}

std::vector<std::string> KernelCreatorRegistry::OpTypes() const {
  std::vector<std::string> types;
  for (const auto& entry : creators_) types.push_back(entry.first);
  return types;
}

std::vector<KernelKey> KernelCreatorRegistry::Keys(const std::string& op_type) const {
  std::vector<KernelKey> keys;
  auto op_it = creators_.find(op_type);
  if (op_it == creators_.end()) return keys;
  // Key compares target first, then precision, then layout, so plain map iteration yields the
  // places in ascending order.
  for (const auto& by_place : op_it->second) {
    const Place place(static_cast<TargetType>(std::get<0>(by_place.first)),
                      static_cast<PrecisionType>(std::get<1>(by_place.first)),
                      static_cast<DataLayoutType>(std::get<2>(by_place.first)));
    for (const Entry& e : by_place.second) keys.push_back({op_type, place, e.alias, e.test_only});
  }
  return keys;
}

std::unique_ptr<KernelBase> KernelCreatorRegistry::CreateKernel(const KernelKey& key) const {
  auto op_it = creators_.find(key.op_type);
  if (op_it == creators_.end()) return nullptr;
  auto key_it = op_it->second.find(Key(static_cast<int32_t>(key.place.target),
                                       static_cast<int32_t>(key.place.precision),
                                       static_cast<int32_t>(key.place.layout)));
  if (key_it == op_it->second.end()) return nullptr;
  for (const Entry& e : key_it->second) {
    // An alias occurs once per key, since Register refuses a second one and ReplaceForTest
    // overwrites it, so the first match is the only one.
    if (e.alias == key.alias) return e.creator();
  }
  return nullptr;
}

std::string KernelCreatorRegistry::UnitOf(const std::string& op_type) const {
  auto it = units_.find(op_type);
  return it == units_.end() ? std::string() : it->second;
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
  for (const Entry& e : key_it->second) kernels.push_back(e.creator());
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
  // The negative limit is one larger, 2147483648 against 2147483647. It is formed in 64 bits
  // because negating the int32 minimum would overflow in 32.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // value is no larger than limit before this step, so the product fits easily in 64 bits.
    // "99999999999" stops at 2147483647, "12x" gives 12, and text without a leading digit gives 0.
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
    // Two adjacent separators make end equal start, so nothing is stored: "a//b/" gives "a" and
    // "b". Setting start to end + 1 after the last piece passes the size and ends the loop.
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

void ParseKernelType(const std::string& kernel_type, std::string* op_type, std::string* alias,
                     Place* place) {
  const std::vector<std::string> parts = SplitNonEmpty(kernel_type, '/');
  // An empty alias is dropped as well, so "scale//4/1/1" has four parts and fails here.
  // "scale/def/4/1/1" gives "scale", "def" and the enum values 4, 1 and 1.
  CHECK_EQ(parts.size(), 5u);
  *op_type = parts[0];
  *alias = parts[1];
  place->target = static_cast<TargetType>(ReadDecimalInt32(parts[2]));
  place->precision = static_cast<PrecisionType>(ReadDecimalInt32(parts[3]));
  place->layout = static_cast<DataLayoutType>(ReadDecimalInt32(parts[4]));
}

// The returned types are ignored; the calls are made so that the descriptors exist in the cache
// once the kernel is registered.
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

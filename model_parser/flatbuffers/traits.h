// Conversions of stored codes to their in-memory forms, and the keyed lookup
// over owned records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/base/op_desc.h"
#include "core/model/base/traits.h"
#include "core/model/base/var_desc.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fbs {

// Stored variable-type code (0 to 21, not 16) to its in-memory code.
VarDescAPI::Type ConvertVarType(int32_t type);
// Stored attribute kind (0 to 11) to the kind.
OpDescAPI::AttrType ConvertAttrType(int32_t type);

// The key of an owned record: its `name`.
template <typename T>
const std::string& GetKey(const std::unique_ptr<T>& record) {
  return record->name;
}

// The record whose key equals `key` in a list sorted by key; fatal when
// there is none.
template <typename T>
typename std::vector<std::unique_ptr<T>>::const_iterator GetKeyIterator(
    const std::string& key, const std::vector<std::unique_ptr<T>>& list) {
  auto iter = std::lower_bound(
      list.begin(), list.end(), key,
      [](const std::unique_ptr<T>& record, const std::string& k) { return GetKey(record) < k; });
  CHECK(iter != list.end()) << "No record with key " << key;
  CHECK_EQ(GetKey(*iter), key);
  return iter;
}

}  // namespace fbs
}  // namespace zent
}  // namespace morvik

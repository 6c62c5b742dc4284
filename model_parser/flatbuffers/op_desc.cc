/*
 * Answers queries about one stored operator straight from its flatbuffers vectors, without
 * building maps. Lookups by name go through FindByKey and rely on the entries being sorted by key
 * in strcmp order. The functions that list names walk the vectors in stored order and do not need
 * the sorting. Argument names are returned as copied strings.
 */
#include "model_parser/flatbuffers/op_desc.h"

#include <cstdlib>
#include <cstring>

#include "core/model/base/read_only.h"
#include "model_parser/flatbuffers/traits.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fbs {

namespace {

template <typename TableT>
using TableVector = flatbuffers::Vector<flatbuffers::Offset<TableT>>;

// These overloads let FindByKey and Keys serve both tables: an OpVar is keyed by its parameter, an
// OpAttr by its name.
const flatbuffers::String* KeyOf(const proto::OpVar* entry) { return entry->parameter(); }
const flatbuffers::String* KeyOf(const proto::OpAttr* entry) { return entry->name(); }

// bsearch passes the wanted key first and the address of a vector slot second. The slot holds an
// offset relative to its own position, so it has to be followed from that address; a copy of the
// slot's value would lead elsewhere.
template <typename TableT>
int CompareWithKey(const void* wanted, const void* element) {
  const TableT* entry =
      flatbuffers::IndirectHelper<flatbuffers::Offset<TableT>>::Read(
          static_cast<const uint8_t*>(element), 0);
  return std::strcmp(static_cast<const char*>(wanted), KeyOf(entry)->c_str());
}

// Binary search of a vector sorted by key; null when absent or not found.
template <typename TableT>
const TableT* FindByKey(const TableVector<TableT>* entries, const char* key) {
  if (entries == nullptr || entries->size() == 0) return nullptr;
  // The stride is the size of an offset, not of a table, because the vector stores offsets: slot 3
  // lies 12 bytes after Data(). If a key occurs twice, which of the entries is found is
  // unspecified.
  const void* found = std::bsearch(key, entries->Data(), entries->size(),
                                   sizeof(flatbuffers::uoffset_t), CompareWithKey<TableT>);
  if (found == nullptr) return nullptr;
  // The search yields the slot's address, so the offset is followed once more to reach the table.
  return flatbuffers::IndirectHelper<flatbuffers::Offset<TableT>>::Read(
      static_cast<const uint8_t*>(found), 0);
}

// A null var means the parameter was not found. Input and Output therefore give the same empty
// result for an absent parameter and for one bound to no arguments; for inputs, ContainsInput
// tells them apart.
std::vector<std::string> Arguments(const proto::OpVar* var) {
  if (var == nullptr) return {};
  return VectorView<std::string>(var->arguments()).Copy();
}

template <typename TableT>
std::vector<std::string> Keys(const TableVector<TableT>* entries) {
  std::vector<std::string> keys;
  if (entries == nullptr) return keys;
  keys.reserve(entries->size());
  for (const TableT* entry : *entries) keys.push_back(KeyOf(entry)->str());
  return keys;
}

// Lets a string attribute whose string slot is not set read as an empty string.
std::string ToString(const flatbuffers::String* s) {
  return s == nullptr ? std::string() : s->str();
}

}  // namespace

OpDescView::OpDescView(const proto::OpDesc* desc) : desc_(desc) { CHECK(desc_); }

std::vector<std::string> OpDescView::Input(const char* param) const {
  return Arguments(FindByKey(desc_->inputs(), param));
}

std::vector<std::string> OpDescView::Output(const char* param) const {
  return Arguments(FindByKey(desc_->outputs(), param));
}

std::vector<std::string> OpDescView::InputArgumentNames() const { return Keys(desc_->inputs()); }
std::vector<std::string> OpDescView::OutputArgumentNames() const {
  return Keys(desc_->outputs());
}
std::vector<std::string> OpDescView::AttrNames() const { return Keys(desc_->attrs()); }

bool OpDescView::ContainsInput(const char* param) const {
  return FindByKey(desc_->inputs(), param) != nullptr;
}

bool OpDescView::ContainsAttr(const char* name) const { return FindAttr(name) != nullptr; }

const proto::OpAttr* OpDescView::FindAttr(const char* name) const {
  return FindByKey(desc_->attrs(), name);
}

// A missing attribute is fatal here, so call ContainsAttr first when it may be absent.
OpDescAPI::AttrType OpDescView::GetAttrType(const std::string& name) const {
  const proto::OpAttr* attr = FindAttr(name.c_str());
  CHECK(attr) << "Can not find attr: " << name;
  return ConvertAttrType(attr->type());
}

// Each parameter's names are copied into a temporary vector and then into the result. A name bound
// to two parameters appears twice.
std::vector<std::string> OpDescView::input_vars() const {
  VLOG(5) << "This function call is expensive.";
  std::vector<std::string> vars;
  if (desc_->inputs() == nullptr) return vars;
  for (const proto::OpVar* input : *desc_->inputs()) {
    for (const std::string& arg : Arguments(input)) vars.push_back(arg);
  }
  return vars;
}

std::map<std::string, std::vector<std::string>> OpDescView::inputs() const {
  LOG(FATAL) << kReadOnlyDescMessage;
  return {};
}

std::map<std::string, std::vector<std::string>> OpDescView::outputs() const {
  LOG(FATAL) << kReadOnlyDescMessage;
  return {};
}

// Defines one GetAttr specialization. EXPR is expanded where `it` names the entry found, so each
// use below must refer to it by that name. A scalar slot that is not stored reads as its schema
// default, so asking for the wrong scalar type gives a value and not an error; GetAttrType tells
// the stored kind.
#define MORVIK_GET_ATTR(T, EXPR)                                           \
  template <>                                                             \
  typename AttrReturnType<T>::type OpDescView::GetAttr<T>(const std::string& name) const { \
    const proto::OpAttr* it = FindAttr(name.c_str());                      \
    CHECK(it) << "Attr " << name << "does not exist.";                     \
    return EXPR;                                                          \
  }

// Scalars and the string are returned by value, while a list view is usable only as long as the
// message stays alive.
MORVIK_GET_ATTR(int32_t, it->int32_value())
MORVIK_GET_ATTR(float, it->float_value())
MORVIK_GET_ATTR(std::string, ToString(it->string_value()))
MORVIK_GET_ATTR(std::vector<int32_t>, VectorView<int32_t>(it->int32_list()))
MORVIK_GET_ATTR(std::vector<float>, VectorView<float>(it->float_list()))
MORVIK_GET_ATTR(std::vector<std::string>, VectorView<std::string>(it->string_list()))
MORVIK_GET_ATTR(bool, it->bool_value())
MORVIK_GET_ATTR(int64_t, it->int64_value())
MORVIK_GET_ATTR(std::vector<int64_t>, VectorView<int64_t>(it->int64_list()))
#undef MORVIK_GET_ATTR

}  // namespace fbs
}  // namespace zent
}  // namespace morvik

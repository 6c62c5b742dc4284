// Raw table writing over a FlatBufferBuilder: fields are added only when
// given, and required fields are never enforced, so malformed tables can be
// built as easily as good ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flatbuffers/flatbuffers.h"

namespace morvik {
namespace zent {
namespace model_writer {

class TableWriter {
 public:
  explicit TableWriter(flatbuffers::FlatBufferBuilder* fbb) : fbb_(fbb) {
    fbb_->ForceDefaults(true);
    start_ = fbb_->StartTable();
  }

  // Written even when equal to the schema default, so "present with the
  // default value" can be built.
  template <typename T>
  void Scalar(flatbuffers::voffset_t field, T value) {
    fbb_->AddElement<T>(field, value, value);
  }
  template <typename T>
  void Scalar(flatbuffers::voffset_t field, const std::optional<T>& value) {
    if (value) Scalar<T>(field, *value);
  }
  template <typename T>
  void Offset(flatbuffers::voffset_t field, flatbuffers::Offset<T> value) {
    if (!value.IsNull()) fbb_->AddOffset(field, value);
  }

  template <typename TableT>
  flatbuffers::Offset<TableT> Finish() {
    return flatbuffers::Offset<TableT>(fbb_->EndTable(start_));
  }

 private:
  flatbuffers::FlatBufferBuilder* fbb_;
  flatbuffers::uoffset_t start_;
};

template <typename T>
flatbuffers::Offset<flatbuffers::Vector<T>> OptionalVector(
    flatbuffers::FlatBufferBuilder* fbb, const std::optional<std::vector<T>>& values) {
  if (!values) return 0;
  return fbb->CreateVector(*values);
}

// Finishes the message with `root` (no file identifier) and returns its bytes.
template <typename TableT>
std::string FinishMessage(flatbuffers::FlatBufferBuilder* fbb, flatbuffers::Offset<TableT> root) {
  fbb->Finish(root);
  return std::string(reinterpret_cast<const char*>(fbb->GetBufferPointer()), fbb->GetSize());
}

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik

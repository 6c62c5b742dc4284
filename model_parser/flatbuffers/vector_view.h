// VectorView over a stored list of strings: each element is a std::string
// of the stored length (zero bytes inside stay part of it).
#pragma once

#include <string>
#include <vector>

#include "core/model/base/vector_view.h"

namespace morvik {
namespace zent {

template <>
struct VectorViewTraits<std::string> {
  using vector_type = flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>;
  using value_type = std::string;
  static value_type Get(const vector_type* v, size_t i) {
    const flatbuffers::String* s = v->Get(static_cast<flatbuffers::uoffset_t>(i));
    return std::string(s->c_str(), s->size());
  }
};

template <>
inline VectorView<std::string>::operator std::vector<std::string>() const {
  VLOG(5) << "Copying elements out of VectorView will damage performance.";
  return Copy();
}

}  // namespace zent
}  // namespace morvik

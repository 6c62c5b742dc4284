// VectorView<T>: a list attribute or field read in place from a FlatBuffers
// message. An absent vector is an empty view. Element access is bounds
// checked: the length comes from the model. Converting to std::vector copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

#include "flatbuffers/flatbuffers.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

// How a view of T reaches the stored vector. Scalars here; strings in
// model_parser/flatbuffers/vector_view.h.
template <typename T>
struct VectorViewTraits {
  static_assert(std::is_arithmetic<T>::value, "include model_parser/flatbuffers/vector_view.h");
  using vector_type = flatbuffers::Vector<T>;
  using value_type = T;
  static value_type Get(const vector_type* v, size_t i) { return v->Get(static_cast<flatbuffers::uoffset_t>(i)); }
};

template <typename T>
class VectorView {
 public:
  using Traits = VectorViewTraits<T>;
  using vector_type = typename Traits::vector_type;
  using value_type = typename Traits::value_type;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = VectorView::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    const_iterator(const vector_type* v, size_t i) : v_(v), i_(i) {}
    value_type operator*() const { return Traits::Get(v_, i_); }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    const_iterator& operator--() {
      --i_;
      return *this;
    }
    const_iterator& operator+=(difference_type n) {
      i_ += n;
      return *this;
    }
    const_iterator operator+(difference_type n) const { return const_iterator(v_, i_ + n); }
    difference_type operator-(const const_iterator& o) const {
      return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_);
    }
    bool operator==(const const_iterator& o) const { return v_ == o.v_ && i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return !(*this == o); }

   private:
    const vector_type* v_;
    size_t i_;
  };

  VectorView() = default;
  explicit VectorView(const vector_type* cvec) : cvec_(cvec) {}

  size_t size() const { return cvec_ == nullptr ? 0 : cvec_->size(); }
  bool empty() const { return size() == 0; }
  value_type operator[](size_t i) const {
    CHECK_LT(i, size()) << "VectorView index out of range";
    return Traits::Get(cvec_, i);
  }
  const_iterator begin() const { return const_iterator(cvec_, 0); }
  const_iterator end() const { return const_iterator(cvec_, size()); }

  operator std::vector<T>() const {
    VLOG(5) << "Copying elements out of VectorView will damage performance.";
    return Copy();
  }

  // The elements as a std::vector, without the copy message.
  std::vector<T> Copy() const {
    std::vector<T> out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) out.push_back(Traits::Get(cvec_, i));
    return out;
  }

 private:
  const vector_type* cvec_{nullptr};
};

}  // namespace zent
}  // namespace morvik

// A variable of a scope: one value of any type, in practice a tensor or a
// tensor array. Its type is fixed by the first GetMutable.
#pragma once

#include <vector>

#include "core/tensor.h"
#include "utils/any.h"

namespace morvik {
namespace zent {

using TensorArray = std::vector<TensorZent>;

class Variable {
 public:
  // The held T, created (default-constructed) when the variable is empty.
  // Fatal when the variable holds another type.
  template <typename T>
  T* GetMutable() {
    if (!blob_.valid()) blob_.set<T>();
    return blob_.get_mutable<T>();
  }
  template <typename T>
  const T& Get() const {
    return blob_.get<T>();
  }
  // Whether the variable holds a T (false when empty).
  template <typename T>
  bool IsType() const {
    return blob_.is_type<T>();
  }
  bool IsEmpty() const { return !blob_.valid(); }

 private:
  Any blob_;
};

}  // namespace zent
}  // namespace morvik

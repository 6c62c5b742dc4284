// A variable of a scope: one value of any type, in practice a tensor or a
// tensor array. Its type is fixed by the first GetMutable.
#pragma once

#include <vector>

#include "core/tensor.h"
#include "utils/any.h"
#include "utils/data_storage.h"

namespace morvik {
namespace zent {

// Its storage grows through DataAllocator: an index from data that no memory
// holds ends in a check, not in an exception.
using TensorArray = DataVector<TensorZent>;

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

// Storage whose size comes from a model or from tensor values. Such a size
// is checked before the memory is taken: the element count against what the
// container can hold and the bytes, in 64 bits, against the device's
// physical memory (no larger block can be of use, and no allocator request
// above it reaches malloc). The storage of a DataVector comes from malloc
// with a check. A size that cannot be had thus ends in the library's fatal
// "Check failed: ..." line, never in an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace morvik {
namespace zent {

// The most bytes one block of data may take: the device's physical memory.
uint64_t DataBytesLimit();

// Fatal unless `count` elements of `element_size` bytes fit one block: at
// most `max_count` elements and at most DataBytesLimit() bytes (a negative
// count cast to unsigned fails both). `what` names the storage in the
// message. Returns the bytes.
size_t CheckDataSize(uint64_t count, size_t element_size, uint64_t max_count, const char* what);

// malloc of `count` elements of `element_size` bytes after CheckDataSize;
// fatal when malloc fails. Null for no bytes.
void* DataMalloc(uint64_t count, size_t element_size, const char* what);

// An allocator that takes its memory from DataMalloc and never throws.
template <typename T>
class DataAllocator {
 public:
  static_assert(alignof(T) <= alignof(std::max_align_t), "malloc does not align the type");
  using value_type = T;

  DataAllocator() noexcept = default;
  template <typename U>
  DataAllocator(const DataAllocator<U>&) noexcept {}

  T* allocate(size_t n) { return static_cast<T*>(DataMalloc(n, sizeof(T), "data storage")); }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
};

template <typename T, typename U>
bool operator==(const DataAllocator<T>&, const DataAllocator<U>&) noexcept {
  return true;
}
template <typename T, typename U>
bool operator!=(const DataAllocator<T>&, const DataAllocator<U>&) noexcept {
  return false;
}

template <typename T>
using DataVector = std::vector<T, DataAllocator<T>>;

// Resizes, assigns or reserves `c` to `count` elements after CheckDataSize. On a
// DataVector the growth cannot throw; on another container the check still
// refuses a size no memory holds before the container sees it.
template <typename C>
void CheckedResize(C* c, uint64_t count, const char* what) {
  CheckDataSize(count, sizeof(typename C::value_type), c->max_size(), what);
  c->resize(static_cast<size_t>(count));
}

template <typename C>
void CheckedResize(C* c, uint64_t count, const typename C::value_type& value, const char* what) {
  CheckDataSize(count, sizeof(typename C::value_type), c->max_size(), what);
  c->resize(static_cast<size_t>(count), value);
}

template <typename C>
void CheckedAssign(C* c, uint64_t count, const typename C::value_type& value, const char* what) {
  CheckDataSize(count, sizeof(typename C::value_type), c->max_size(), what);
  c->assign(static_cast<size_t>(count), value);
}

template <typename C>
void CheckedReserve(C* c, uint64_t count, const char* what) {
  CheckDataSize(count, sizeof(typename C::value_type), c->max_size(), what);
  c->reserve(static_cast<size_t>(count));
}

}  // namespace zent
}  // namespace morvik

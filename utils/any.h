// A type-erased holder of one value. Values of at most 24 bytes (with at most
// 8-byte alignment) are kept in place, larger ones on the heap. Reading the
// holder as a type other than the one it holds is fatal.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "utils/logging.h"

namespace morvik {
namespace zent {

class Any {
 public:
  static constexpr size_t kStorageSize = 24;
  struct Storage {
    alignas(8) unsigned char bytes[kStorageSize];
  };
  struct TypeRecord {
    void (*destroy)(Storage*);
    void (*clone)(Storage* dst, const Storage* src);
    const std::type_info* ptype_info;
  };

  Any() = default;
  Any(const Any& other) { CopyFrom(other); }
  Any& operator=(const Any& other) {
    if (this != &other) {
      clear();
      CopyFrom(other);
    }
    return *this;
  }
  ~Any() { clear(); }

  // Replaces the content with a copy of `value`.
  template <typename T>
  void set(const T& value) {
    clear();
    Construct<T>(value);
  }
  // Replaces the content with a default-constructed T.
  template <typename T>
  void set() {
    clear();
    Construct<T>();
  }

  bool valid() const { return type_ != nullptr; }
  template <typename T>
  bool is_type() const {
    return type_ != nullptr && *type_->ptype_info == typeid(T);
  }

  template <typename T>
  void check_type() const {
    CHECK_EQ((type_ == nullptr), false);
    CHECK(*(type_->ptype_info) == typeid(T))
        << "Error: the data type stored in 'Any' struct is different from the data type you  "
           "want to obtain!"
        << " stored=" << type_->ptype_info->name() << " requested=" << typeid(T).name();
  }

  template <typename T>
  const T& get() const {
    check_type<T>();
    return *Address<T>(const_cast<Storage*>(&storage_));
  }
  template <typename T>
  T* get_mutable() {
    check_type<T>();
    return Address<T>(&storage_);
  }

  void clear() {
    if (type_ != nullptr && type_->destroy != nullptr) type_->destroy(&storage_);
    type_ = nullptr;
  }

  // Whether a T is kept inside the holder rather than on the heap.
  template <typename T>
  static constexpr bool StoredInPlace() {
    return sizeof(T) <= kStorageSize && alignof(T) <= 8;
  }

 private:
  template <typename T>
  static T* Address(Storage* s) {
    if constexpr (StoredInPlace<T>()) return std::launder(reinterpret_cast<T*>(s->bytes));
    return *reinterpret_cast<T**>(s->bytes);
  }

  template <typename T>
  static void Delete(Storage* s) {
    if constexpr (StoredInPlace<T>()) {
      Address<T>(s)->~T();
    } else {
      delete Address<T>(s);
    }
  }

  template <typename T>
  static void Clone(Storage* dst, const Storage* src) {
    const T& value = *Address<T>(const_cast<Storage*>(src));
    if constexpr (StoredInPlace<T>()) {
      new (dst->bytes) T(value);
    } else {
      *reinterpret_cast<T**>(dst->bytes) = new T(value);
    }
  }

  template <typename T>
  static const TypeRecord* Record() {
    static const TypeRecord record = {
        std::is_trivially_destructible<T>::value && StoredInPlace<T>() ? nullptr : &Delete<T>,
        &Clone<T>, &typeid(T)};
    return &record;
  }

  template <typename T, typename... Args>
  void Construct(Args&&... args) {
    if constexpr (StoredInPlace<T>()) {
      new (storage_.bytes) T(std::forward<Args>(args)...);
    } else {
      *reinterpret_cast<T**>(storage_.bytes) = new T(std::forward<Args>(args)...);
    }
    type_ = Record<T>();
  }

  void CopyFrom(const Any& other) {
    if (other.type_ == nullptr) return;
    other.type_->clone(&storage_, &other.storage_);
    type_ = other.type_;
  }

  const TypeRecord* type_{nullptr};
  Storage storage_;
};

}  // namespace zent
}  // namespace morvik

// TensorZent: a shape, LoD, target and precision tag, and a view (offset and
// byte count) into a Buffer that several tensors may share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/dim.h"
#include "core/memory.h"
#include "core/types.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

// The precision that mutable_data<T> records for T.
template <typename T>
struct PrecisionTypeTrait {
  static constexpr PrecisionType Type() { return PrecisionType::kUnk; }
};
#define MORVIK_PRECISION_TRAIT(T, P)                                      \
  template <>                                                             \
  struct PrecisionTypeTrait<T> {                                          \
    static constexpr PrecisionType Type() { return PrecisionType::P; }    \
  };
MORVIK_PRECISION_TRAIT(float, kFloat)
MORVIK_PRECISION_TRAIT(double, kFP64)
MORVIK_PRECISION_TRAIT(int8_t, kInt8)
MORVIK_PRECISION_TRAIT(uint8_t, kUInt8)
MORVIK_PRECISION_TRAIT(int16_t, kInt16)
MORVIK_PRECISION_TRAIT(int32_t, kInt32)
MORVIK_PRECISION_TRAIT(int64_t, kInt64)
MORVIK_PRECISION_TRAIT(bool, kBool)
#undef MORVIK_PRECISION_TRAIT

// Bytes of one element of a precision; 0 for kUnk, kAny and unknown values.
size_t PrecisionSize(PrecisionType precision);

class TensorZent {
 public:
  TensorZent() : buffer_(std::make_shared<Buffer>()) {}

  void Resize(const DDim& dims) { dims_ = dims; }
  void Resize(const std::vector<int64_t>& dims) { dims_ = DDim(dims); }
  void Resize(std::initializer_list<int64_t> dims) { dims_ = DDim(dims); }
  const DDim& dims() const { return dims_; }
  int64_t numel() const { return dims_.Product(); }

  TargetType target() const { return target_; }
  PrecisionType precision() const { return precision_; }
  void set_precision(PrecisionType precision) { precision_ = precision; }
  bool persistable() const { return persistable_; }
  void set_persistable(bool persistable) { persistable_ = persistable; }
  const LoD& lod() const { return lod_; }
  LoD* mutable_lod() { return &lod_; }
  void set_lod(const LoD& lod) { lod_ = lod; }
  size_t memory_size() const { return memory_size_; }
  size_t offset() const { return offset_; }

  // Whether the tensor's buffer holds memory.
  bool IsInitialized() const { return buffer_->data() != nullptr; }
  // Whether the view's memory covers its elements at the recorded precision;
  // a tensor of zero elements needs none, one of unknown precision never
  // holds any.
  bool HoldsElements() const;

  template <typename T>
  const T* data() const {
    return reinterpret_cast<const T*>(raw_data());
  }
  const void* raw_data() const {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(buffer_->data()) + offset_);
  }

  // Records T's precision, sizes the view for numel elements and makes the
  // buffer hold the whole view (offset included). Contents are undefined
  // when the buffer had to grow.
  template <typename T>
  T* mutable_data() {
    precision_ = PrecisionTypeTrait<T>::Type();
    const int64_t n = numel();
    CHECK_GE(n, 0) << "mutable_data on a tensor with negative extents " << dims_;
    CHECK_LE(static_cast<uint64_t>(n), (SIZE_MAX - offset_) / sizeof(T))
        << "mutable_data: " << n << " elements of " << sizeof(T)
        << " bytes after offset " << offset_ << " overflow the address space";
    memory_size_ = static_cast<size_t>(n) * sizeof(T);
    buffer_->ResetLazy(target_, offset_ + memory_size_);
    return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(buffer_->data()) + offset_);
  }
  template <typename T>
  T* mutable_data(TargetType target) {
    target_ = target;
    return mutable_data<T>();
  }
  // Sizes the buffer for `memory_size` bytes; returns its start (the offset
  // is not added).
  void* mutable_data(size_t memory_size);
  void* mutable_data(TargetType target, size_t memory_size) {
    target_ = target;
    return mutable_data(memory_size);
  }

  // Views another tensor's memory: shares its buffer and takes its dims,
  // LoD, target, precision, byte count and offset (not its persistable flag).
  void ShareBufferWith(const TensorZent& other);
  // Deep copy of another tensor: dims, LoD, target, precision, persistable
  // flag and byte count, then the bytes of its view into this tensor's view.
  void CopyDataFrom(const TensorZent& other);
  // Puts an existing buffer (application memory) under the tensor.
  void ResetBuffer(std::shared_ptr<Buffer> buffer, size_t memory_size);
  // Releases the buffer's memory; offset 0.
  void clear() {
    buffer_->Free();
    offset_ = 0;
  }

  // A view of rows [begin, end) of dimension 0, sharing this tensor's buffer.
  template <typename T>
  TensorZent Slice(int64_t begin, int64_t end) const;

  const std::shared_ptr<Buffer>& buffer() const { return buffer_; }

 private:
  TargetType target_{TargetType::kHost};
  PrecisionType precision_{PrecisionType::kUnk};
  bool persistable_{false};
  DDim dims_;
  std::shared_ptr<Buffer> buffer_;
  LoD lod_;
  size_t memory_size_{0};
  size_t offset_{0};
};

template <typename T>
TensorZent TensorZent::Slice(int64_t begin, int64_t end) const {
  CHECK_GE(begin, 0);
  CHECK_LE(end, dims_[0]);
  CHECK_LT(begin, end);
  if (dims_[0] == 1) return *this;
  TensorZent dst;
  dst.target_ = target_;
  dst.dims_ = dims_;
  dst.dims_[0] = end - begin;
  dst.buffer_ = buffer_;
  const int64_t row = numel() / dims_[0];
  dst.offset_ = offset_ + static_cast<size_t>(begin * row) * sizeof(T);
  return dst;
}

}  // namespace zent
}  // namespace morvik

/*
 * Sizes, shares and copies tensor views, each an offset and a byte count over a Buffer that may
 * have several users. ShareBufferWith makes two tensors see the same bytes, while CopyDataFrom
 * moves the bytes and changes buffers only when the shared one cannot take the result. ResetBuffer
 * swaps in an existing buffer and accepts only a zero offset.
 */
#include "core/tensor.h"

#include <cstring>

namespace morvik {
namespace zent {

size_t PrecisionSize(PrecisionType precision) {
  switch (precision) {
    case PrecisionType::kFloat:
    case PrecisionType::kInt32:
      return 4;
    case PrecisionType::kInt8:
    case PrecisionType::kBool:
    case PrecisionType::kUInt8:
      return 1;
    case PrecisionType::kFP16:
    case PrecisionType::kInt16:
      return 2;
    case PrecisionType::kInt64:
    case PrecisionType::kFP64:
      return 8;
    default:
      return 0;
  }
}

bool TensorZent::HoldsElements() const {
  const int64_t n = numel();
  if (n == 0) return true;
  const size_t element = PrecisionSize(precision_);
  if (n < 0 || element == 0 || !IsInitialized()) return false;
  // Dividing instead of multiplying keeps the test itself from overflowing.
  if (static_cast<uint64_t>(n) > (SIZE_MAX - offset_) / element) return false;
  const size_t bytes = static_cast<size_t>(n) * element;
  // Six floats at offset 8 need a byte count of at least 24 and a buffer of at least 32 bytes.
  return memory_size_ >= bytes && buffer_->space() >= offset_ + bytes;
}

void* TensorZent::mutable_data(size_t memory_size) {
  memory_size_ = memory_size;
  buffer_->ResetLazy(target_, memory_size_);
  return buffer_->data();
}

void TensorZent::ShareBufferWith(const TensorZent& other) {
  buffer_ = other.buffer_;
  if (&other != this) {
    dims_ = other.dims_;
    lod_ = other.lod_;
  }
  target_ = other.target_;
  precision_ = other.precision_;
  memory_size_ = other.memory_size_;
  offset_ = other.offset_;
}

void TensorZent::CopyDataFrom(const TensorZent& other) {
  if (&other == this) return;
  dims_ = other.dims_;
  lod_ = other.lod_;
  target_ = other.target_;
  precision_ = other.precision_;
  persistable_ = other.persistable_;
  memory_size_ = other.memory_size_;
  // Both views honour their offsets: the source's bytes start at its offset
  // and land at this tensor's offset.
  const void* src = other.raw_data();
  if (buffer_ == other.buffer_) {
    if (offset_ == other.offset_) return;
    // The two views may overlap, hence memmove. Copying 24 bytes from offset 0 to offset 8 needs
    // 32 bytes of space and overlaps in bytes 8 to 23.
    if (buffer_->target() == target_ && buffer_->space() >= offset_ + memory_size_) {
      std::memmove(static_cast<char*>(buffer_->data()) + offset_, src, memory_size_);
      return;
    }
    // Growing the shared block would free the source: take a buffer of our own.
    buffer_ = std::make_shared<Buffer>();
  }
  // After a switch to a new buffer, src stays valid because other still holds the old one.
  if (memory_size_ == 0) return;
  buffer_->ResetLazy(target_, offset_ + memory_size_);
  TargetCopy(target_, static_cast<char*>(buffer_->data()) + offset_, src, memory_size_);
}

void TensorZent::ResetBuffer(std::shared_ptr<Buffer> buffer, size_t memory_size) {
  CHECK_EQ(offset_, 0u) << "Only the offset is supported to zero when the Buffer is reset.";
  if (buffer_) {
    // The view's previous byte count must fit too: a tensor sized for 100 bytes refuses a 64-byte
    // buffer even if memory_size is 10.
    CHECK_LE(memory_size_, buffer->space())
        << "The space of buffer is not enough to store the tensor.";
    CHECK_LE(memory_size, buffer->space())
        << "The buffer is smaller than the specified minimum size.";
  }
  buffer_ = std::move(buffer);
  memory_size_ = memory_size;
  target_ = buffer_->target();
}

}  // namespace zent
}  // namespace morvik

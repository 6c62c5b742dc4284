/*
 * Allocates, frees and copies host memory, and builds on that a holder which reallocates only when
 * its block does not fit. The three target functions refuse a target outside host, x86 and ARM,
 * then forward to the host wrapper. A Buffer gets owned memory through ResetLazy, which
 * CopyDataFrom also calls before it copies.
 */
#include "core/memory.h"

#include <utility>

#include "backends/host/target_wrapper.h"
#include "utils/data_storage.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

namespace {
bool UsesHostMemory(TargetType target) {
  return target == TargetType::kHost || target == TargetType::kX86 ||
         target == TargetType::kARM;
}
}  // namespace

void* TargetMalloc(TargetType target, size_t size) {
  if (!UsesHostMemory(target)) {
    LOG(FATAL) << "Unknown supported target " << TargetToStr(target);
  }
  // The host services refuse 0 bytes.
  if (size == 0) return nullptr;
  // Tensor sizes come from models and data: a size no memory holds is
  // refused before the allocator sees it.
  CheckDataSize(size, 1, SIZE_MAX, "tensor memory");
  return TargetWrapperHost::Malloc(size);
}

void TargetFree(TargetType target, void* data, std::string /*free_flag*/) {
  if (!UsesHostMemory(target)) {
    LOG(FATAL) << "Unknown type";
  }
  TargetWrapperHost::Free(data);
}

void TargetCopy(TargetType target, void* dst, const void* src, size_t size) {
  if (!UsesHostMemory(target)) {
    LOG(FATAL) << "unsupported type";
  }
  TargetWrapperHost::MemcpySync(dst, src, size, IoDirection::kDtoD);
}

Buffer::Buffer(Buffer&& other) noexcept
    : space_(other.space_), data_(other.data_), own_data_(other.own_data_),
      target_(other.target_) {
  // The source must forget the block, or both destructors would free it.
  other.space_ = 0;
  other.data_ = nullptr;
  other.own_data_ = true;
  other.target_ = TargetType::kHost;
}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  // Without this test, self-assignment would free the very block it should keep.
  if (this != &other) {
    Free();
    std::swap(space_, other.space_);
    std::swap(data_, other.data_);
    std::swap(own_data_, other.own_data_);
    std::swap(target_, other.target_);
  }
  return *this;
}

void Buffer::ResetLazy(TargetType target, size_t size) {
  // A 1024-byte block serves a request for 256 and keeps its space of 1024; a request for 2048
  // goes on to reallocate.
  if (target == target_ && space_ >= size) return;
  CHECK_EQ(own_data_, true) << "Can not reset unowned buffer.";
  Free();
  data_ = TargetMalloc(target, size);
  // Set only after Free, which resets both the target and the space.
  target_ = target;
  space_ = size;
}

void Buffer::Free() {
  if (space_ > 0 && own_data_) {
    TargetFree(target_, data_);
  }
  data_ = nullptr;
  space_ = 0;
  target_ = TargetType::kHost;
}

void Buffer::CopyDataFrom(const Buffer& other, size_t size) {
  target_ = other.target_;
  ResetLazy(target_, size);
  TargetCopy(target_, data_, other.data_, size);
}

Buffer::~Buffer() { Free(); }

}  // namespace zent
}  // namespace morvik

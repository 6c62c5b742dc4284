// Buffers and the target memory functions. Every tensor's memory comes from a
// Buffer, which owns (or borrows) one block of one target and grows lazily.
#pragma once

#include <cstddef>
#include <string>

#include "core/types.h"

namespace morvik {
namespace zent {

// Allocation, release and copy routed to a target's memory services. Only
// host, x86 and ARM (all host memory) are served; other targets are fatal.
// 0 bytes give null, which TargetFree accepts: a Buffer of 0 bytes is empty.
MORVIK_API void* TargetMalloc(TargetType target, size_t size);
MORVIK_API void TargetFree(TargetType target, void* data, std::string free_flag = "");
void TargetCopy(TargetType target, void* dst, const void* src, size_t size);

class Buffer {
 public:
  Buffer() = default;
  // Borrows memory the caller keeps alive: never freed, never grown.
  Buffer(void* data, size_t size, TargetType target = TargetType::kHost)
      : space_(size), data_(data), own_data_(false), target_(target) {}
  Buffer(Buffer&& other) noexcept;
  Buffer& operator=(Buffer&& other) noexcept;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Holds at least `size` bytes of `target`. Keeps the block when the target
  // matches and it is large enough; otherwise reallocates (contents lost).
  virtual void ResetLazy(TargetType target, size_t size);
  // Releases owned memory; returns to the empty host state.
  virtual void Free();
  // Copies `size` bytes from the start of `other`, taking its target.
  virtual void CopyDataFrom(const Buffer& other, size_t size);
  virtual ~Buffer();

  void* data() const { return data_; }
  size_t space() const { return space_; }
  TargetType target() const { return target_; }
  bool own_data() const { return own_data_; }

 private:
  size_t space_{0};
  void* data_{nullptr};
  bool own_data_{true};
  TargetType target_{TargetType::kHost};
};

}  // namespace zent
}  // namespace morvik

// Memory services of the host target; x86 and ARM tensors use them too.
#pragma once

#include <cstddef>

#include "core/target_wrapper.h"

namespace morvik {
namespace zent {

template <>
class TargetWrapper<TargetType::kHost> {
 public:
  // 64-byte aligned block of `size` bytes with 64 spare bytes after it
  // (none in the sanitizer and fuzz builds: internal::AllocateAligned).
  // Size 0, size overflow and allocation failure are fatal.
  static void* Malloc(size_t size);
  // Null is ignored.
  static void Free(void* ptr);
  // Size 0 does nothing; null pointers are fatal otherwise.
  static void MemcpySync(void* dst, const void* src, size_t size, IoDirection dir);
};

using TargetWrapperHost = TargetWrapper<TargetType::kHost>;

}  // namespace zent
}  // namespace morvik

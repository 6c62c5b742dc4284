#include "core/target_wrapper.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace internal {

void* AlignHeapBlock(void* block) {
  void* r = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block) + kAlignedBlockOverhead) &
                                    ~static_cast<uintptr_t>(63));
  static_cast<void**>(r)[-1] = block;
  return r;
}

void FreeAlignedHeapBlock(void* aligned) {
  if (aligned == nullptr) return;
  std::free(static_cast<void**>(aligned)[-1]);
}

}  // namespace internal

namespace host {

void* malloc(size_t size) {
  CHECK_GT(size + internal::kAlignedBlockOverhead, size) << "host::malloc size overflow";
  void* p = std::malloc(size + internal::kAlignedBlockOverhead);
  CHECK(p) << "Error occurred in malloc period: available space is not enough for mallocing "
           << size << " bytes.";
  return internal::AlignHeapBlock(p);
}

void free(void* ptr) { internal::FreeAlignedHeapBlock(ptr); }

void memcpy(void* dst, const void* src, size_t size) {
  if (size == 0) return;
  CHECK(dst) << "Error: the destination of memcpy can not be nullptr.";
  CHECK(src) << "Error: the source of memcpy can not be nullptr.";
  std::memcpy(dst, src, size);
}

}  // namespace host
}  // namespace zent
}  // namespace morvik

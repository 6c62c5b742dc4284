/*
 * Provides 64-byte aligned host memory and a checked copy. The internal allocator reports failure
 * as null, and host::malloc turns that into a fatal check. Allocation and release must be built
 * with the same MORVIK_EXACT_ALLOCATION setting, since only one layout stores a header.
 */
#include "core/target_wrapper.h"

#include <stdlib.h>  // posix_memalign

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace internal {

void* AllocateAligned(size_t size, size_t slack) {
#if defined(MORVIK_EXACT_ALLOCATION)
  (void)slack;
  void* p = nullptr;
  if (::posix_memalign(&p, 64, size) != 0) return nullptr;
  return p;
#else
  void* block = std::malloc(size + kAlignedBlockOverhead + slack);
  if (block == nullptr) return nullptr;
  // With 8-byte pointers the result lies 8 to 71 bytes past block, so the header fits below it and
  // size + slack bytes remain. A block at 4112 gives 4183, rounded down to 4160.
  void* r = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block) + kAlignedBlockOverhead) &
                                    ~static_cast<uintptr_t>(63));
  static_cast<void**>(r)[-1] = block;
  return r;
#endif
}

void FreeAligned(void* aligned) {
  if (aligned == nullptr) return;
#if defined(MORVIK_EXACT_ALLOCATION)
  std::free(aligned);
#else
  std::free(static_cast<void**>(aligned)[-1]);
#endif
}

}  // namespace internal

namespace host {

void* malloc(size_t size) {
  // A sum that wraps around comes out smaller than size and fails here.
  CHECK_GT(size + internal::kAlignedBlockOverhead, size) << "host::malloc size overflow";
  void* p = internal::AllocateAligned(size, 0);
  CHECK(p) << "Error occurred in malloc period: available space is not enough for mallocing "
           << size << " bytes.";
  return p;
}

void free(void* ptr) { internal::FreeAligned(ptr); }

void memcpy(void* dst, const void* src, size_t size) {
  if (size == 0) return;
  CHECK(dst) << "Error: the destination of memcpy can not be nullptr.";
  CHECK(src) << "Error: the source of memcpy can not be nullptr.";
  std::memcpy(dst, src, size);
}

}  // namespace host
}  // namespace zent
}  // namespace morvik

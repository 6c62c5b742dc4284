// Memory services per target, and the host allocation helpers used by kernels
// and math routines for their scratch memory.
#pragma once

#include <cstddef>

#include "core/types.h"

namespace morvik {
namespace zent {

// Direction codes of MemcpySync; the host ignores them.
enum class IoDirection : int { kHtoH = 0, kHtoD = 1, kDtoH = 2, kDtoD = 3 };

template <TargetType Target>
class TargetWrapper;

namespace host {

// 64-byte aligned host memory that cannot be null: a failed allocation is
// fatal.
void* malloc(size_t size);
// Releases a block from host::malloc; null is ignored.
void free(void* ptr);
// Copies `size` bytes; size 0 does nothing, null pointers are fatal otherwise.
void memcpy(void* dst, const void* src, size_t size);

}  // namespace host

namespace internal {
// Bytes taken from the system heap on top of the size to align a block.
constexpr size_t kAlignedBlockOverhead = sizeof(void*) + 64 - 1;
// A 64-byte aligned block of `size` bytes followed by `slack` spare bytes,
// or null when the heap has no room; the caller has checked that size,
// kAlignedBlockOverhead and slack add up without overflow. The block's own
// address is stored in the 8 bytes below the result. Under
// MORVIK_EXACT_ALLOCATION (the sanitizer and fuzz builds) the block ends
// exactly after `size` bytes instead: no slack, no header, so that a read
// past its end is reported.
void* AllocateAligned(size_t size, size_t slack);
// Releases a block from AllocateAligned; null is ignored.
void FreeAligned(void* aligned);
}  // namespace internal
}  // namespace zent
}  // namespace morvik
